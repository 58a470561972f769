/*
 * Opens a GL 3.3 core context through EGL without a window, gives it an off-screen frame buffer
 * and reads finished frames back as top-down RGBA. MakeHeadlessContext hands a context out only
 * once Open has succeeded, which leaves it current on the calling thread. From then on BindTarget
 * sets the frame size and binds the target, the caller draws, and ReadPixels copies that many
 * pixels from the frame buffer bound for reading. The target's GL objects belong to the context,
 * so they must go before it does.
 */
#include "zelto/gl/GlContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstring>

// The leak checker of sanitizer builds: Mesa's drivers and the X libraries
// keep allocations for the life of the process. Only their modules are excused.
extern "C" const char* __lsan_default_suppressions() {
    // One pattern per line, each matched as a substring of the names in a leak's stack.
    return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libEGL_mesa\nleak:libGLX_mesa\n"
           "leak:libglapi\nleak:libdrm\nleak:libX11\nleak:libxcb\nleak:libdbus\nleak:libSDL2\n";
}

namespace zelto::gl {

void GlContext::ReadPixels(std::vector<uint8_t>& out) {
    const int mWidth = mReadWidth, mHeight = mReadHeight;
    const size_t row = size_t(mWidth) * 4;
    out.resize(row * size_t(mHeight));
    // Before the first BindTarget the size is 0 x 0, so this returns without touching GL.
    if (out.empty()) return;
    // The buffer holds exactly width * 4 bytes a row, so GL must not pad rows to a wider
    // alignment.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    // GL's rows start at the bottom; images start at the top.
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends inwards; with 5 rows, 0 trades with 4 and 1 with 3, and the middle
    // row 2 stays put.
    for (int y = 0; y < mHeight / 2; ++y) {
        uint8_t* a = out.data() + size_t(y) * row;
        uint8_t* b = out.data() + size_t(mHeight - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

// Needs the owning context current. Names still 0 mean Bind never ran, and no GL call is made.
OffscreenTarget::~OffscreenTarget() {
    if (mFbo) glDeleteFramebuffers(1, &mFbo);
    if (mColor) glDeleteRenderbuffers(1, &mColor);
    if (mDepth) glDeleteRenderbuffers(1, &mDepth);
}

// Creates the GL objects on first use and reallocates storage only when the size changes, so
// steady frames just rebind. GL_FRAMEBUFFER sets both the draw and the read binding, which is why
// ReadPixels afterwards finds this target.
void OffscreenTarget::Bind(int width, int height) {
    if (!mFbo) {
        glGenFramebuffers(1, &mFbo);
        glGenRenderbuffers(1, &mColor);
        glGenRenderbuffers(1, &mDepth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo);
    if (width != mWidth || height != mHeight) {
        mWidth = width;
        mHeight = height;
        glBindRenderbuffer(GL_RENDERBUFFER, mColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, mDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mDepth);
    }
    // Set on every call, since the viewport is context state that other drawing may have changed.
    glViewport(0, 0, width, height);
}

namespace {

class HeadlessContext : public GlContext {
public:
    ~HeadlessContext() override {
        if (mDisplay != EGL_NO_DISPLAY) {
            mTarget.reset();  // its GL objects while the context is still current
            // A context that is still current would only be marked for deletion, so it is released
            // first.
            eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (mContext != EGL_NO_CONTEXT) eglDestroyContext(mDisplay, mContext);
            if (mSurface != EGL_NO_SURFACE) eglDestroySurface(mDisplay, mSurface);
            // The display stays initialised: terminating it unloads Mesa's driver, whose
            // own leftovers the leak checker then cannot even name (see below).
        }
    }

    // Each step depends on the one before. On failure it returns at once with the reason in
    // `error`, and the destructor frees whatever was already made.
    bool Open(std::string& error) {
        // Asking with no display queries the client extensions, the only ones available before a
        // display exists.
        if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
            mDisplay = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (mDisplay == EGL_NO_DISPLAY) mDisplay = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (mDisplay == EGL_NO_DISPLAY || !eglInitialize(mDisplay, nullptr, nullptr)) {
            error = "no EGL display";
            // Tells the destructor that there is nothing to tear down.
            mDisplay = EGL_NO_DISPLAY;
            return false;
        }
        // Must come before eglCreateContext, because EGL's default API is OpenGL ES.
        if (!eglBindAPI(EGL_OPENGL_API)) {
            error = "EGL offers no desktop GL";
            return false;
        }
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        const bool surfaceless = epoxy_has_egl_extension(mDisplay, "EGL_KHR_surfaceless_context");
        if (!eglChooseConfig(mDisplay, configAttribs, &config, 1, &count) || count == 0) {
            // Second try without the pbuffer and colour size demands; frames go to the RGBA8
            // off-screen target, so the config's own colours don't matter to them.
            const EGLint anyAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
            if (!eglChooseConfig(mDisplay, anyAttribs, &config, 1, &count) || count == 0) {
                error = "no EGL configuration for GL";
                return false;
            }
        }
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                         EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                         EGL_NONE};
        mContext = eglCreateContext(mDisplay, config, EGL_NO_CONTEXT, contextAttribs);
        if (mContext == EGL_NO_CONTEXT) {
            error = "cannot make a GL 3.3 core context";
            return false;
        }
        // Without the surfaceless extension a context cannot be made current with no surface, so a
        // tiny pbuffer stands in. Its size does not limit the frame, which is drawn into mTarget.
        if (!surfaceless) {
            const EGLint pbuffer[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
            mSurface = eglCreatePbufferSurface(mDisplay, config, pbuffer);
        }
        if (!eglMakeCurrent(mDisplay, mSurface, mSurface, mContext)) {
            error = "cannot make the GL context current";
            return false;
        }
        // Makes no GL objects yet; those wait for the first Bind.
        mTarget = std::make_unique<OffscreenTarget>();
        return true;
    }

    void MakeCurrent() override { eglMakeCurrent(mDisplay, mSurface, mSurface, mContext); }
    void BindTarget(int width, int height) override {
        // Remembered so that ReadPixels covers exactly the frame being drawn.
        mReadWidth = width;
        mReadHeight = height;
        mTarget->Bind(width, height);
    }

private:
    EGLDisplay mDisplay = EGL_NO_DISPLAY;
    EGLContext mContext = EGL_NO_CONTEXT;
    EGLSurface mSurface = EGL_NO_SURFACE;
    std::unique_ptr<OffscreenTarget> mTarget;
};

}  // namespace

std::unique_ptr<GlContext> MakeHeadlessContext(std::string& error) {
    auto context = std::make_unique<HeadlessContext>();
    if (!context->Open(error)) return nullptr;
    return context;
}

}  // namespace zelto::gl
