/*
 * Saves chosen frames of a run as PNG files and can show the run in a window. Start builds a GL
 * context and a renderer and hooks two callbacks into it: Wanted says whether a frame is needed,
 * and Drawn reads the finished picture back and writes it. Both use the list of requests already
 * taken, so each screenshot is attempted once. After the run, the caller asks for write errors and
 * for screenshots whose time never came.
 */
#include "Capture.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/gl/FrameRenderer.h"
#include "zelto/gl/GlContext.h"
#include "zelto/gl/PngImage.h"
#include "zelto/gl/Window.h"
#include "zelto/Screen.h"

namespace korvamo {

// Splits at the first equals sign, so the file name may contain more of them: "2.5=a=b.png" gives
// time 2.5 and file "a=b.png". On an error the request is left untouched.
std::string ParseScreenshot(const std::string& text, ScreenshotRequest& out) {
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
        return "--screenshot takes T=FILE (game seconds, then the PNG file), got '" + text + "'";
    const std::string t = text.substr(0, eq);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    // The number must fill the whole text before the sign, so "2s" is refused. errno catches
    // values out of range, such as 1e999, and was cleared above because strtod does not reset it.
    if (end != t.c_str() + t.size() || errno != 0 || !std::isfinite(v) || v < 0)
        return "--screenshot: the time must be a finite number of seconds, at least 0, got '" + t + "'";
    out.time = v;
    out.file = text.substr(eq + 1);
    return {};
}

struct Capture::Impl {
    zelto::Engine& engine;
    CaptureOptions options;
    // Declared before the renderer, so the renderer is destroyed first, while its context still
    // exists.
    std::unique_ptr<zelto::gl::GlContext> context;
    std::unique_ptr<zelto::gl::FrameRenderer> renderer;
    // Runs parallel to options.screenshots, one entry for each request.
    std::vector<bool> taken;
    std::vector<uint8_t> pixels;
    std::string error;
    int written = 0;
    int64_t framesSeen = 0;

    // Counts from frame 1, so the first frame is always part of the series: with every = 3, frames
    // 1, 4 and 7 are written.
    bool FrameWanted(int64_t frame) const {
        return !options.framesOut.empty() && options.every > 0 && (frame - 1) % options.every == 0;
    }
    bool Wanted() {
        // The small tolerance below absorbs rounding: sixty added steps of 1/60 s may land just
        // under 1.0 and should still satisfy a request for 1 s.
        const double now = engine.time().time();
        for (size_t i = 0; i < options.screenshots.size(); ++i)
            if (!taken[i] && now + 1e-9 >= options.screenshots[i].time) return true;
        return FrameWanted(engine.frame());
    }
    void Write(const std::filesystem::path& file) {
        const std::string why = zelto::gl::WritePng(file, context->width(), context->height(), pixels.data());
        if (!why.empty()) {
            // Later failures are logged too, but the first one is kept as the cause to report.
            if (error.empty()) error = why;
            zelto::Log::Error(why);
            return;
        }
        ++written;
    }
    void Drawn() {
        // Tested again because a window draws every frame and calls this without asking Wanted
        // first.
        if (!Wanted()) return;
        // Read once for all the files of this frame: two requests that fall due together, or a
        // request and a numbered frame, share the same pixels.
        context->ReadPixels(pixels);
        const double now = engine.time().time();
        for (size_t i = 0; i < options.screenshots.size(); ++i)
            if (!taken[i] && now + 1e-9 >= options.screenshots[i].time) {
                // Marked before writing, so a failed write is not retried on the next frame and
                // shows up as a write error, not as a missed screenshot.
                taken[i] = true;
                Write(options.screenshots[i].file);
            }
        if (FrameWanted(engine.frame()))
            Write(std::filesystem::path(options.framesOut) / fmt::format("frame-{:06}.png", engine.frame()));
    }
};

Capture::Capture(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}
Capture::~Capture() = default;
const std::string& Capture::writeError() const { return mImpl->error; }
int Capture::written() const { return mImpl->written; }

// Names only the first missed request, in the order they were given.
std::string Capture::Missed() const {
    for (size_t i = 0; i < mImpl->taken.size(); ++i)
        if (!mImpl->taken[i]) {
            const auto& s = mImpl->options.screenshots[i];
            return fmt::format("--screenshot {}={}: the run ended at game time {:.3f} s, before it", s.time, s.file,
                               mImpl->engine.time().time());
        }
    return {};
}

std::unique_ptr<Capture> Capture::Start(zelto::Engine& engine, const CaptureOptions& options, bool window,
                                        std::string& error) {
    auto impl = std::unique_ptr<Impl>(new Impl{engine, options, nullptr, nullptr, {}, {}, {}, 0, 0});
    impl->taken.assign(options.screenshots.size(), false);
    if (!options.framesOut.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.framesOut, ec);
        if (ec) {
            error = options.framesOut + ": cannot make the frames folder: " + ec.message();
            return nullptr;
        }
    }
    // Keeps the window's own interface within reach after ownership has moved into the context
    // pointer; it is needed below to connect the input.
    zelto::gl::Window* shown = nullptr;
    if (window) {
        const zelto::Screen& screen = zelto::Screen::Of(engine);
        // A phone screen is taller than most displays: the window shows it scaled to fit.
        auto w = zelto::gl::Window::Open("Korvamo AR", screen.width(), screen.height(), 900, error);
        if (!w) return nullptr;
        shown = w.get();
        impl->context = std::move(w);
    } else {
        impl->context = zelto::gl::MakeHeadlessContext(error);
        if (!impl->context) {
            error = "no headless GL context: " + error;
            return nullptr;
        }
    }
    impl->renderer = zelto::gl::FrameRenderer::Create(engine, *impl->context, error);
    if (!impl->renderer) return nullptr;
    // The callbacks hold this raw pointer. It stays valid when the unique_ptr moves into the
    // Capture, because the object itself does not move.
    Impl* p = impl.get();
    if (shown) {
        shown->ConnectInput(engine);
        impl->renderer->Attach({}, [p] { p->Drawn(); });
    } else {
        impl->renderer->Attach([p] { return p->Wanted(); }, [p] { p->Drawn(); });
    }
    return std::unique_ptr<Capture>(new Capture(std::move(impl)));
}

}  // namespace korvamo
