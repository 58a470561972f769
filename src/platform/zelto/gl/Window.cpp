/*
 * Opens an SDL window with a GL context, scales each finished frame into it and turns its events
 * into engine input. Open shrinks the window to the height limit and keeps the factor, which
 * WindowInput divides by so that positions come out in the app's screen pixels. A frame goes
 * through BindTarget, Resolve and Present in that order, with the context current, and Resolve
 * relies on the size BindTarget stored. ConnectInput wraps the input source the engine already
 * had.
 */
#include "zelto/gl/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "zelto/Engine.h"
#include "zelto/Input.h"

namespace zelto::gl {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

namespace {

// Window events as the engine's input, after the source the input had.
class WindowInput : public InputSource {
public:
    // Keeps references to the engine and the window, so both must outlive this source. The inner
    // source is owned and may be null.
    WindowInput(Engine& engine, Window& window, std::unique_ptr<InputSource> inner)
        : mEngine(engine), mWindow(window), mInner(std::move(inner)) {}

    // Polls the inner source first and then empties SDL's queue, so where both set the same state
    // in one poll, the window's event comes last.
    void Poll(Input& input, const Time& time) override {
        if (mInner) mInner->Poll(input, time);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: mEngine.RequestQuit(0); break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    // Mouse events that SDL makes from touches are dropped, because the finger
                    // cases below handle those touches. Buttons other than the left are ignored.
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                    Finger(input, ScreenPoint(e.button.x, e.button.y),
                           e.type == SDL_MOUSEBUTTONDOWN ? FingerPhase::Down : FingerPhase::Lifted, e.button.clicks);
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                    // A drag moves finger 0, while hovering with no button held moves the pointer
                    // alone and makes no touch.
                    if (mPressed)
                        Finger(input, ScreenPoint(e.motion.x, e.motion.y), FingerPhase::Moving, 1);
                    else
                        input.SetPointer(ScreenPoint(e.motion.x, e.motion.y), false);
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERUP:
                case SDL_FINGERMOTION: {
                    // Normalised to the window; fingers after the first get ids from 1.
                    const Vector2 p{e.tfinger.x * float(mWindow.width()) / mWindow.scale(),
                                    (1.0f - e.tfinger.y) * float(mWindow.height()) / mWindow.scale()};
                    const FingerPhase phase = e.type == SDL_FINGERDOWN ? FingerPhase::Down
                                              : e.type == SDL_FINGERUP ? FingerPhase::Lifted
                                                                       : FingerPhase::Moving;
                    Touch t;
                    t.finger = int(e.tfinger.fingerId % 10) + 1;
                    t.position = p;
                    t.phase = phase;
                    input.SetTouch(t);
                    break;
                }
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    const InputKey key = KeyOf(e.key.keysym.sym);
                    // The system repeats a held key; dropping the repeats makes one press reach
                    // the input once.
                    if (key == InputKey::None || e.key.repeat) break;
                    if (e.type == SDL_KEYDOWN)
                        input.HoldKey(key);
                    else
                        input.ReleaseKey(key);
                    break;
                }
                default: break;
            }
        }
    }

private:
    // The back key and escape give the same engine key. A key not listed becomes None, which Poll
    // ignores.
    static InputKey KeyOf(SDL_Keycode k) {
        switch (k) {
            case SDLK_ESCAPE:
            case SDLK_AC_BACK: return InputKey::Escape;
            case SDLK_RETURN: return InputKey::Return;
            case SDLK_SPACE: return InputKey::Space;
            default: return InputKey::None;
        }
    }
    // Window pixels (from the top-left) to screen pixels (from the bottom-left).
    Vector2 ScreenPoint(int x, int y) const {
        // With a scale of 0.5 and a height of 600, the event point (100, 200) becomes (200, 800).
        return {float(x) / mWindow.scale(), float(mWindow.height() - y) / mWindow.scale()};
    }
    // Reports the mouse both as finger 0 and as the pointer. Movement is measured from the last
    // point only while the button is held, so a press after a long hover starts with zero movement
    // and not a jump. The pressed flag and last point are updated at the end because the movement
    // needs their old values.
    void Finger(Input& input, Vector2 p, FingerPhase phase, int taps) {
        Touch t;
        t.finger = 0;
        t.position = p;
        t.movement = mPressed ? p - mLast : Vector2::zero();
        t.phase = phase;
        t.taps = std::max(1, taps);
        input.SetTouch(t);
        input.SetPointer(p, phase != FingerPhase::Lifted);
        mPressed = phase != FingerPhase::Lifted;
        mLast = p;
    }

    Engine& mEngine;
    Window& mWindow;
    std::unique_ptr<InputSource> mInner;
    bool mPressed = false;
    Vector2 mLast;
};

}  // namespace

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height, int maxHeight,
                                     std::string& error) {
    // Stops SDL from also sending each touch as a mouse event, which would report it twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing: that is no window.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    // A missing driver name has become an empty string and is refused along with the drivers that
    // show nothing.
    if (name == "offscreen" || name == "dummy" || name.empty()) {
        error = "no display to open a window on (set DISPLAY, or run under xvfb-run)";
        SDL_Quit();
        return nullptr;
    }
    // Held for the life of the process, like the headless display: unloading
    // the GL driver leaves its leftovers nameless to the leak checker.
    SDL_GL_LoadLibrary(nullptr);
    // SDL applies these attributes to windows and contexts made afterwards, so they must come
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    std::unique_ptr<Window> w(new Window());
    w->mImpl = std::make_unique<Impl>();
    // A 1080 x 2400 screen with a maxHeight of 1200 gets 0.5 and a 540 x 1200 window. A screen
    // that already fits, or a maxHeight of zero or less, keeps a scale of 1.
    w->mScale = height > maxHeight && maxHeight > 0 ? float(maxHeight) / float(height) : 1.0f;
    w->mWindowWidth = std::max(1, int(std::lround(float(width) * w->mScale)));
    w->mWindowHeight = std::max(1, int(std::lround(float(height) * w->mScale)));
    w->mImpl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w->mWindowWidth,
                                        w->mWindowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!w->mImpl->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    w->mImpl->context = SDL_GL_CreateContext(w->mImpl->window);
    if (!w->mImpl->context) {
        error = std::string("cannot make a GL 3.3 core context for the window: ") + SDL_GetError();
        SDL_DestroyWindow(w->mImpl->window);
        // Cleared so that the destructor, which runs on this return, does not touch the destroyed
        // window again.
        w->mImpl->window = nullptr;
        SDL_Quit();
        return nullptr;
    }
    // Paced by the run loop, not by the display.
    SDL_GL_SetSwapInterval(0);
    w->mTarget = std::make_unique<OffscreenTarget>();
    w->mReadWidth = w->mWindowWidth;
    w->mReadHeight = w->mWindowHeight;
    return w;
}

// GL objects are deleted in whichever context is current, so this window's context is made current
// first and the target is released before that context goes.
Window::~Window() {
    if (!mImpl || !mImpl->window) return;
    SDL_GL_MakeCurrent(mImpl->window, mImpl->context);
    mTarget.reset();
    SDL_GL_DeleteContext(mImpl->context);
    SDL_DestroyWindow(mImpl->window);
}

void Window::MakeCurrent() { SDL_GL_MakeCurrent(mImpl->window, mImpl->context); }

void Window::BindTarget(int width, int height) {
    mTargetWidth = width;
    mTargetHeight = height;
    mTarget->Bind(width, height);
}

// Must run before Present, since the back buffer's contents are undefined after a swap. The
// scissor test is turned off because it would clip the blit. The source is whatever framebuffer is
// bound for reading, so the frame's target must still be bound there on entry.
void Window::Resolve() {
    // The frame scaled into the window's back buffer, which ReadPixels then reads.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, mWindowWidth, mWindowHeight);
    glBlitFramebuffer(0, 0, mTargetWidth, mTargetHeight, 0, 0, mWindowWidth, mWindowHeight, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
}

void Window::Present() { SDL_GL_SwapWindow(mImpl->window); }

void Window::ConnectInput(Engine& engine) {
    Input& input = Input::Of(engine);
    // TakeSource runs before SetSource because its result is part of the argument, so the old
    // source moves into the new one.
    input.SetSource(std::make_unique<WindowInput>(engine, *this, input.TakeSource()));
}

}  // namespace zelto::gl
