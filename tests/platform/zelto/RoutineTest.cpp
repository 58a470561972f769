/*
 * Drives coroutines that a component starts and the engine's frame loop resumes. The tests start
 * them through the fixture's owner component, move the clock with Frames or Advance, and read
 * flags, counters or the list of step names to see how far a body has run. Those bodies write to
 * the test's own locals by reference, so the locals must outlive the steps. A routine that ends or
 * is stopped must leave the running set and release what its frame holds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineTest.h"

using namespace zelto;

namespace {

class Owner : public SwitchableComponent {};

// Keeps a coroutine lambda alive in the routine's own frame: a lambda's
// captures live in the closure, which must outlive the coroutine.
template <class F>
Routine Hold(F f) {
    // The closure a caller passes is a temporary that dies with the StartRoutine statement. The
    // parameter f lives in this frame, and awaiting f() here keeps the frame suspended until the
    // inner body ends.
    co_await f();
}

class RoutineTest : public testsupport::EngineTest {
protected:
    Owner* owner = engine.CreateSceneObject("Owner")->Attach<Owner>();
    std::vector<std::string> steps;
};

TEST_F(RoutineTest, FirstStepRunsInsideTheStartCallThenEachFrame) {
    auto r = [&]() -> Routine {
        steps.push_back("a");
        co_await NextFrame{};
        steps.push_back("b");
        co_await NextFrame{};
        steps.push_back("c");
    };
    // No Hold is needed, since r is a named lambda that outlives its coroutine.
    auto h = owner->StartRoutine(r());
    EXPECT_EQ(steps, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(engine.routines().IsRunning(h));
    Frames(1);
    EXPECT_EQ(steps.size(), 2u);
    Frames(1);
    EXPECT_EQ(steps.size(), 3u);
    EXPECT_FALSE(engine.routines().IsRunning(h));
}

TEST_F(RoutineTest, WaitSecondsUsesScaledTimeAndRealSecondsDoNot) {
    engine.time().SetTimeScale(0.5f);
    bool scaled = false, real = false;
    owner->StartRoutine(Hold([&]() -> Routine {
        co_await WaitSeconds{1.0f};
        scaled = true;
    }));
    owner->StartRoutine(Hold([&]() -> Routine {
        co_await WaitRealSeconds{1.0f};
        real = true;
    }));
    // Both advances make 2.05 s of real time, about 1.025 s at half scale, so the scaled wait of 1
    // s ends only in the second.
    Advance(1.05, 0.1f);
    EXPECT_TRUE(real);
    EXPECT_FALSE(scaled) << "only 0.5 s of game time has passed";
    Advance(1.0, 0.1f);
    EXPECT_TRUE(scaled);
}

TEST_F(RoutineTest, SecondsWaitResumesAtTheFirstFrameAtOrPastItsTime) {
    std::vector<double> at;
    owner->StartRoutine(Hold([&]() -> Routine {
        for (int i = 0; i < 3; ++i) {
            co_await WaitSeconds{0.25f};
            at.push_back(engine.time().time());
        }
    }));
    Advance(1.0, 0.1f);
    ASSERT_EQ(at.size(), 3u);
    // Each new wait counts from the frame that resumed the last one, not from its due time: 0.25
    // gives 0.3, then 0.55 gives 0.6, then 0.85 gives 0.9.
    EXPECT_NEAR(at[0], 0.3, 1e-5);
    EXPECT_NEAR(at[1], 0.6, 1e-5);
    EXPECT_NEAR(at[2], 0.9, 1e-5);
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDeactivatedOrDestroyedButNotWhenDisabled) {
    int ticks = 0;
    auto forever = [&]() -> Routine {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    };
    auto h = owner->StartRoutine(forever());
    owner->SetEnabled(false);
    Frames(2);
    // One tick runs inside the start call and one in each of the two frames.
    EXPECT_EQ(ticks, 3) << "disabling the component leaves its routines running";
    owner->sceneObject().SetActive(false);
    EXPECT_FALSE(engine.routines().IsRunning(h));
    Frames(2);
    EXPECT_EQ(ticks, 3);

    owner->sceneObject().SetActive(true);
    EXPECT_FALSE(owner->StartRoutine(Routine{}));
    auto h2 = owner->StartRoutine(forever());
    engine.Destroy(&owner->sceneObject());
    Frames(1);
    EXPECT_FALSE(engine.routines().IsRunning(h2));
}

TEST_F(RoutineTest, StartOnInactiveObjectIsRefusedWithAnError) {
    owner->sceneObject().SetActive(false);
    bool ran = false;
    // Creating the coroutine must not run its body, or ran would be true before the refusal.
    auto h = owner->StartRoutine(Hold([&]() -> Routine {
        ran = true;
        co_return;
    }));
    EXPECT_FALSE(h);
    EXPECT_FALSE(ran);
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
    auto inner = [&](int n) -> Routine {
        for (int i = 0; i < n; ++i) {
            steps.push_back("inner" + std::to_string(i));
            co_await NextFrame{};
        }
    };
    auto outer = [&]() -> Routine {
        steps.push_back("outer-begin");
        co_await inner(2);
        steps.push_back("outer-end");
    };
    owner->StartRoutine(outer());
    EXPECT_EQ(steps, (std::vector<std::string>{"outer-begin", "inner0"}));
    Frames(1);
    EXPECT_EQ(steps.back(), "inner1");
    // This frame ends inner's loop and resumes outer as well; returning from a nested routine
    // costs no extra frame.
    Frames(1);
    EXPECT_EQ(steps.back(), "outer-end");
}

TEST_F(RoutineTest, StoppingTheOuterDestroysTheNested) {
    struct Probe {
        bool* destroyed;
        ~Probe() { *destroyed = true; }
    };
    bool innerDestroyed = false;
    auto inner = [&]() -> Routine {
        // The loop never ends, so this destructor can run only when the coroutine's frame is
        // destroyed.
        Probe p{&innerDestroyed};
        for (;;) co_await NextFrame{};
    };
    auto h = owner->StartRoutine(Hold([&]() -> Routine { co_await inner(); }));
    Frames(2);
    owner->StopRoutine(h);
    EXPECT_TRUE(innerDestroyed);
}

TEST_F(RoutineTest, EndOfFrameWaitsComeAfterLateStepInTheSameFrame) {
    struct Late : SwitchableComponent {
        std::vector<std::string>* steps;
        void OnLateUpdate() override { steps->push_back("late"); }
    };
    auto* late = owner->sceneObject().Attach<Late>();
    late->steps = &steps;
    // Spends the frame in which Late begins and drops its entry, so the list below covers one
    // frame.
    Frames(1);
    steps.clear();
    owner->StartRoutine(Hold([&]() -> Routine {
        co_await NextFrame{};
        steps.push_back("next");
        co_await EndOfFrame{};
        steps.push_back("eof");
    }));
    Frames(1);
    EXPECT_EQ(steps, (std::vector<std::string>{"next", "late", "eof"}));
}

TEST_F(RoutineTest, WaitUntilAndStopAllAndSelfStop) {
    bool flag = false, resumed = false;
    owner->StartRoutine(Hold([&]() -> Routine {
        WaitCondition raised{[&] { return flag; }};
        co_await raised;
        resumed = true;
    }));
    Frames(3);
    EXPECT_FALSE(resumed);
    flag = true;
    Frames(1);
    EXPECT_TRUE(resumed);

    int ticks = 0;
    owner->StartRoutine(Hold([&]() -> Routine {
        ++ticks;
        owner->StopAllRoutines();  // stops itself at its next wait
        co_await NextFrame{};
        ++ticks;
    }));
    Frames(2);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StoppedWhileWaitingReleasesWhatTheConditionHolds) {
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    // The pointer comes in as a parameter, not a capture, so the frame owns it. The condition
    // holds a copy, and the test gives up its own by moving, so expiry shows that both were freed.
    auto waiter = [](std::shared_ptr<int> p) -> Routine {
        WaitCondition never{[p] { return *p == 0; }};
        co_await never;
    };
    auto h = owner->StartRoutine(waiter(std::move(held)));
    Frames(2);
    EXPECT_FALSE(watch.expired());
    owner->StopRoutine(h);
    EXPECT_TRUE(watch.expired()) << "released once, when the routine stopped";
}

}  // namespace
