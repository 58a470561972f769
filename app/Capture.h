#pragma once
// What a run shows: the renderer attached to a headless GL context or a
// window, PNG screenshots at given game times and PNG frames every N frames.

#include <memory>
#include <string>
#include <vector>

namespace zelto {
class Engine;
}

namespace korvamo {

struct ScreenshotRequest {
    double time = 0;  // game seconds: the first frame at or after it is written
    std::string file;
};

struct CaptureOptions {
    std::vector<ScreenshotRequest> screenshots;
    std::string framesOut;  // folder for frame-NNNNNN.png; empty: none
    int every = 1;
    bool any() const { return !screenshots.empty() || !framesOut.empty(); }
};

// Reads "T=FILE"; returns "" or why not.
std::string ParseScreenshot(const std::string& text, ScreenshotRequest& out);

class Capture {
public:
    // Makes a headless context (or a window, which then also feeds the
    // engine's input) and the renderer, and attaches it; null with the cause
    // in `error` when no GL context or renderer can be had. A window draws
    // every frame; headless, only the frames that are written are drawn.
    static std::unique_ptr<Capture> Start(zelto::Engine& engine, const CaptureOptions& options, bool window,
                                          std::string& error);
    ~Capture();
    // The first file that could not be written ("" when none).
    const std::string& writeError() const;
    int written() const;
    // Why a screenshot was not taken: the run ended before its time ("" when all were).
    std::string Missed() const;

    struct Impl;

private:
    explicit Capture(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};

}  // namespace korvamo
