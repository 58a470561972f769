#pragma once
// A window through SDL2 with its own GL 3.3 core context. The frame is drawn
// at the screen's size off screen and scaled into the window, so the app sees
// the device's screen whatever the window's size. Mouse, touch and key events
// become the engine's input as the scripts give it: the left button (or a
// finger) is finger 0 and the primary pointer, escape is the back key.

#include <memory>
#include <string>

#include "zelto/gl/GlContext.h"

namespace zelto {
class Engine;
}

namespace zelto::gl {

class Window : public GlContext {
public:
    // A window for a screen of width x height pixels, scaled down to fit
    // `maxHeight` pixels; null with the reason when SDL has no display.
    static std::unique_ptr<Window> Open(const std::string& title, int width, int height, int maxHeight,
                                        std::string& error);
    ~Window() override;

    void MakeCurrent() override;
    void BindTarget(int width, int height) override;
    void Resolve() override;
    void Present() override;

    // Feeds the window's events to the engine's input from now on, after the
    // input source it had (a scripted timeline carries on); closing the window quits.
    void ConnectInput(Engine& engine);

    float scale() const { return mScale; }

    struct Impl;

private:
    Window() = default;
    std::unique_ptr<Impl> mImpl;
    std::unique_ptr<OffscreenTarget> mTarget;
    int mTargetWidth = 0, mTargetHeight = 0;
    int mWindowWidth = 0, mWindowHeight = 0;
    float mScale = 1;
};

}  // namespace zelto::gl
