// Everything that waits for a span of time ends in the frame in which that
// span has passed, at every common frame rate: steps of 1/25 s or 1/90 s that
// are not exact in binary must not add up to a frame too few.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "support/EngineTest.h"
#include "zelto/Input.h"
#include "zelto/InputScript.h"
#include "zelto/Runner.h"
#include "zelto/WorkerTimer.h"

using namespace zelto;

namespace {

constexpr int kRates[] = {24, 25, 30, 50, 60, 90, 120};
// Spans in milliseconds; 100 ms and 1100 ms are no whole number of frames at some rates.
constexpr int kSpansMs[] = {100, 1100, 2000, 5000};

// The first frame count at which `ms` milliseconds have passed at `fps`.
int64_t FramesFor(int ms, int fps) { return (int64_t(ms) * fps + 999) / 1000; }

class Owner : public SwitchableComponent {};

template <class F>
Routine Hold(F f) {
    co_await f();
}

// A thing that comes due after a span: armed between frames, it tells after
// each frame whether it has come due.
struct Timed {
    const char* what;
    float timeScale;
    int framesPerSpan;  // the span takes this many times its frames (2 for game time at half speed)
    int frameOffset;    // tweens count the frame they start in
    std::function<std::function<bool()>(Engine&, float seconds)> arm;
};

std::function<bool()> Flag(std::shared_ptr<bool> flag) {
    return [flag] { return *flag; };
}

const Timed kTimed[] = {
    {"game-time wait", 1.0f, 1, 0,
     [](Engine& e, float s) {
         auto done = std::make_shared<bool>(false);
         e.CreateSceneObject("W")->Attach<Owner>()->StartRoutine(Hold([=]() -> Routine {
             co_await WaitSeconds{s};
             *done = true;
         }));
         return Flag(done);
     }},
    {"game-time wait at half speed", 0.5f, 2, 0,
     [](Engine& e, float s) {
         auto done = std::make_shared<bool>(false);
         e.CreateSceneObject("W")->Attach<Owner>()->StartRoutine(Hold([=]() -> Routine {
             co_await WaitSeconds{s};
             *done = true;
         }));
         return Flag(done);
     }},
    {"real-time wait at half speed", 0.5f, 1, 0,
     [](Engine& e, float s) {
         auto done = std::make_shared<bool>(false);
         e.CreateSceneObject("W")->Attach<Owner>()->StartRoutine(Hold([=]() -> Routine {
             co_await WaitRealSeconds{s};
             *done = true;
         }));
         return Flag(done);
     }},
    {"worker one-shot timer", 0.5f, 1, 0,
     [](Engine& e, float s) {
         auto timer = std::make_shared<WorkerTimer>(double(s) * 1000.0);
         timer->Bind(e.timers());
         auto fired = std::make_shared<std::atomic<int>>(0);
         timer->AutoReset = false;
         timer->Elapsed = [fired] { ++*fired; };
         timer->Start();
         return std::function<bool()>([timer, fired] { return *fired > 0; });
     }},
    {"game-time tween", 1.0f, 1, -1,
     [](Engine& e, float s) {
         auto done = std::make_shared<bool>(false);
         e.tweens().StartValue(7, 0, 1, s, false, [done](float v) { *done = v == 1.0f; });
         return Flag(done);
     }},
    {"real-time tween at half speed", 0.5f, 1, -1,
     [](Engine& e, float s) {
         auto done = std::make_shared<bool>(false);
         e.tweens().StartValue(7, 0, 1, s, true, [done](float v) { *done = v == 1.0f; });
         return Flag(done);
     }},
    {"delayed destruction at half speed", 0.5f, 2, 0,
     [](Engine& e, float s) {
         auto ref = std::make_shared<Ref<SceneObject>>(e.CreateSceneObject("Doomed"));
         e.Destroy(ref->get(), s);
         return std::function<bool()>([ref] { return !*ref; });
     }},
    {"scripted input event", 1.0f, 1, 0,
     [](Engine& e, float s) {
         Input& input = *e.Get<Input>();
         input.SetSource(InputScript::Parse("{\"t\": " + std::to_string(s) + ", \"key\": \"space\"}", "t.jsonl"));
         return std::function<bool()>([&input] { return input.KeyWentDown(InputKey::Space); });
     }},
};

class FrameTimingTest : public testsupport::EngineTest, public ::testing::WithParamInterface<int> {
protected:
    FrameTimingTest() { Input::Install(engine); }
};

TEST_P(FrameTimingTest, EverySpanEndsInTheFrameItHasPassed) {
    const int fps = GetParam();
    const float dt = 1.0f / float(fps);
    for (const Timed& t : kTimed) {
        for (int ms : kSpansMs) {
            SCOPED_TRACE(std::string(t.what) + ", " + std::to_string(ms) + " ms");
            engine.time().SetTimeScale(t.timeScale);
            Frames(1, dt);  // armed once the clock has run, as from a component's step
            const int64_t armedAt = engine.frame();
            auto due = t.arm(engine, float(ms) / 1000.0f);
            const int64_t expected = armedAt + FramesFor(ms * t.framesPerSpan, fps) + t.frameOffset;
            int64_t at = -1;
            while (at < 0 && engine.frame() < expected + 5) {
                engine.Step(dt);
                if (due()) at = engine.frame();
            }
            EXPECT_EQ(at, expected);
        }
    }
}

TEST_P(FrameTimingTest, TheClockReadsWholeSecondsOnTheirFrame) {
    const int fps = GetParam();
    engine.time().SetTimeScale(0.5f);
    Frames(fps * 10, 1.0f / float(fps));
    EXPECT_EQ(engine.time().realTime(), 10.0);
    EXPECT_EQ(engine.time().unscaledGameTime(), 10.0);
    EXPECT_EQ(engine.time().time(), 5.0);
}

TEST_P(FrameTimingTest, ARunOfSomeSecondsIncludesTheFrameAtItsEnd) {
    const int fps = GetParam();
    for (int ms : kSpansMs) {
        SCOPED_TRACE(std::to_string(ms) + " ms");
        Engine run;
        Input& input = Input::Install(run);
        const float s = float(ms) / 1000.0f;
        input.SetSource(InputScript::Parse("{\"t\": " + std::to_string(s) + ", \"keyDown\": \"space\"}", "t.jsonl"));
        RunOptions options;
        options.fps = fps;
        options.maxSeconds = s;
        EXPECT_EQ(RunHeadless(run, options), 0);
        const int64_t whole = int64_t(ms) * fps / 1000;
        EXPECT_EQ(run.frame(), whole) << "the last frame is the last one at or before the end";
        EXPECT_EQ(input.KeyHeld(InputKey::Space), whole * 1000 == int64_t(ms) * fps)
            << "an event at the very end fires when a frame lands there";
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameTimingTest, ::testing::ValuesIn(kRates),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

// Rates that are no whole number of clock ticks still land on whole seconds
// through the runner, which spreads the remainder over its frames.
TEST(FrameTimingRunner, OddRatesLandOnWholeSeconds) {
    for (double fps : {7.0, 17.0, 23.976, 144.0, 165.0}) {
        SCOPED_TRACE(fps);
        Engine run;
        auto done = std::make_shared<bool>(false);
        int64_t resumedAt = -1;
        auto* owner = run.CreateSceneObject("W")->Attach<Owner>();
        owner->StartRoutine(Hold([&]() -> Routine {
            co_await WaitSeconds{3.0f};
            resumedAt = run.frame();
        }));
        RunOptions options;
        options.fps = fps;
        options.maxSeconds = 4;
        RunHeadless(run, options);
        const auto framesIn = [fps](double seconds) { return int64_t(std::ceil(seconds * fps - 1e-9)); };
        EXPECT_EQ(resumedAt, framesIn(3.0));
        EXPECT_EQ(run.frame(), int64_t(std::floor(4.0 * fps + 1e-9)));
        EXPECT_NEAR(run.time().realTime(), double(run.frame()) / fps, 1e-6);
    }
}

}  // namespace
