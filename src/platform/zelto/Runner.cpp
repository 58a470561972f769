#include "zelto/Runner.h"

#include <chrono>
#include <thread>

#include "zelto/Engine.h"

namespace zelto {

int RunHeadless(Engine& engine, const RunOptions& options, const std::function<void()>& afterFrame) {
    const float step = static_cast<float>(1.0 / (options.fps > 0 ? options.fps : 60.0));
    const auto start = std::chrono::steady_clock::now();
    const double startReal = engine.time().realTime();
    int64_t frames = 0;
    while (!engine.quitRequested()) {
        if (options.maxFrames >= 0 && frames >= options.maxFrames) break;
        // Stop once the next step would pass the time limit.
        if (options.maxSeconds >= 0 &&
            engine.time().realTime() - startReal + step > options.maxSeconds + 1e-9)
            break;
        engine.Step(step);
        ++frames;
        if (afterFrame) afterFrame();
        if (options.realtime) {
            auto due = start + std::chrono::duration<double>(engine.time().realTime() - startReal);
            std::this_thread::sleep_until(due);
        }
    }
    return engine.quitRequested() ? engine.exitCode() : 0;
}

}  // namespace zelto
