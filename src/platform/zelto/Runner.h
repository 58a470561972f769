#pragma once
// The headless run loop: fixed steps of simulated time, as fast as the
// machine allows or paced to the wall clock.

#include <cstdint>
#include <functional>

namespace zelto {

class Engine;

struct RunOptions {
    double fps = 60.0;
    int64_t maxFrames = -1;    // -1: no frame limit
    double maxSeconds = -1.0;  // -1: no time limit (unscaled seconds; the frame that lands on it runs)
    bool realtime = false;
};

// Runs frames until quit is requested or a limit is reached. Returns the exit
// code: the quit request's code, or 0 at a limit.
int RunHeadless(Engine& engine, const RunOptions& options, const std::function<void()>& afterFrame = {});

}  // namespace zelto
