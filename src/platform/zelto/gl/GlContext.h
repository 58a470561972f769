#pragma once
// A GL 3.3 core context and the frame buffer the renderer draws into. Two
// kinds: headless (Mesa's EGL without a display, for CI and PNG runs) and a
// window (Window.h) that makes its own context and presents what was drawn.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelto::gl {

class GlContext {
public:
    virtual ~GlContext() = default;
    // Makes the context current on this thread.
    virtual void MakeCurrent() = 0;
    // Binds the frame buffer the frame is drawn into, sized width x height.
    virtual void BindTarget(int width, int height) = 0;
    // After a frame is drawn: a window scales it onto its own surface, which
    // is then what ReadPixels reads; headless, nothing to do.
    virtual void Resolve() {}
    // Shows the frame (a window) or nothing (headless).
    virtual void Present() {}
    // The size of what ReadPixels reads.
    int width() const { return mReadWidth; }
    int height() const { return mReadHeight; }
    // The pixels of the last frame, RGBA, rows from the top, reusing `out`.
    void ReadPixels(std::vector<uint8_t>& out);

protected:
    int mReadWidth = 0;
    int mReadHeight = 0;
};

// Mesa's EGL on the surfaceless platform, falling back to the default display
// with a small pbuffer; draws into an off-screen frame buffer. Null with the
// reason in `error` when no such context can be had.
std::unique_ptr<GlContext> MakeHeadlessContext(std::string& error);

// An off-screen colour and depth target of the current context.
class OffscreenTarget {
public:
    ~OffscreenTarget();
    void Bind(int width, int height);

private:
    unsigned mFbo = 0, mColor = 0, mDepth = 0;
    int mWidth = 0, mHeight = 0;
};

}  // namespace zelto::gl
