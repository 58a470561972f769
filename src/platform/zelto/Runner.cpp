#include "zelto/Runner.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "zelto/Engine.h"
#include "zelto/Time.h"

namespace zelto {

int RunHeadless(Engine& engine, const RunOptions& options, const std::function<void()>& afterFrame) {
    const double fps = options.fps > 0 ? options.fps : 60.0;
    const double ticksPerFrame = double(kTicksPerSecond) / fps;
    // Frame n ends n frames after the start, to the nearest tick: at a rate that
    // is no whole number of ticks the rounding is spread over the frames rather
    // than added up, so whole seconds still land on their frame.
    const auto frameEnd = [ticksPerFrame](int64_t n) { return static_cast<Ticks>(std::llround(double(n) * ticksPerFrame)); };
    const Ticks limit = options.maxSeconds >= 0 ? SecondsToTicks(options.maxSeconds) : -1;
    const auto start = std::chrono::steady_clock::now();
    const Ticks startReal = engine.time().realTimeTicks();
    int64_t frames = 0;
    while (!engine.quitRequested()) {
        if (options.maxFrames >= 0 && frames >= options.maxFrames) break;
        // A run of S seconds includes the frame that lands at S, and none after it.
        const Ticks from = frameEnd(frames), to = frameEnd(frames + 1);
        if (limit >= 0 && to > limit) break;
        engine.Step(static_cast<float>(TicksToSeconds(to - from)));
        ++frames;
        if (afterFrame) afterFrame();
        if (options.realtime) {
            auto due = start + std::chrono::duration<double>(TicksToSeconds(engine.time().realTimeTicks() - startReal));
            std::this_thread::sleep_until(due);
        }
    }
    return engine.quitRequested() ? engine.exitCode() : 0;
}

}  // namespace zelto
