/*
 * Exercises timers driven by simulated time and the dispatch of listeners. Timer tests bind a
 * timer to the engine, start it and step time with Advance, after which the counters can be
 * compared at once because due callbacks have finished by the end of the frame. Signal and event
 * tests change the listeners or targets around a call and check who still runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/EngineTest.h"
#include "zelto/Event.h"
#include "zelto/WorkerTimer.h"

using namespace zelto;

namespace {

class TimerTest : public testsupport::EngineTest {};

TEST_F(TimerTest, FiresOnAWorkerThreadWhenSimulatedTimeReachesTheInterval) {
    WorkerTimer timer(10000);
    timer.Bind(engine.timers());
    timer.AutoReset = false;
    // Atomic because the callback writes it on a worker thread while the test reads it on the main
    // one.
    std::atomic<int> fired{0};
    std::atomic<bool> offMain{false};
    const auto mainId = std::this_thread::get_id();
    timer.Elapsed = [&] {
        offMain = std::this_thread::get_id() != mainId;
        ++fired;
    };
    timer.Start();
    EXPECT_TRUE(timer.Enabled());
    // The interval is in milliseconds and Advance takes seconds, so this stops one 0.1 s step
    // short of the due time.
    Advance(9.9, 0.1f);
    EXPECT_EQ(fired, 0);
    Advance(0.1, 0.1f);
    EXPECT_EQ(fired, 1) << "the callback has run by the end of the frame that reached 10 s";
    EXPECT_TRUE(offMain);
    EXPECT_FALSE(timer.Enabled()) << "a one-shot timer stops after firing";
    // Two further intervals pass, enough to expose a timer that wrongly kept repeating.
    Advance(20, 0.5f);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, RepeatsOncePerIntervalWhenAutoReset) {
    WorkerTimer timer(1000);
    timer.Bind(engine.timers());
    std::atomic<int> fired{0};
    timer.Elapsed = [&] { ++fired; };
    timer.Start();
    // AutoReset is left at its default, which repeats. Firings fall at 1, 2 and 3 s, and the last
    // half second is too short for another.
    Advance(3.5, 0.25f);
    EXPECT_EQ(fired, 3);
    timer.Stop();
    Advance(3, 0.25f);
    EXPECT_EQ(fired, 3);
}

TEST_F(TimerTest, StoppedOrDestroyedTimerNeverCallsBack) {
    std::atomic<int> fired{0};
    {
        WorkerTimer timer(1000);
        timer.Bind(engine.timers());
        timer.AutoReset = false;
        timer.Elapsed = [&] { ++fired; };
        timer.Start();
        // Half the interval has passed, so the timer is still pending when the scope ends.
        Advance(0.5);
    }  // destroyed while pending
    WorkerTimer stopped(1000);
    stopped.Bind(engine.timers());
    stopped.Elapsed = [&] { ++fired; };
    stopped.Start();
    Advance(0.5);
    stopped.Stop();
    // Runs well past both due times, so a callback left behind would be counted.
    Advance(2);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(engine.timers().runningCount(), 0u);
}

TEST_F(TimerTest, RestartPushesTheDueTimeBack) {
    WorkerTimer timer(1000);
    timer.Bind(engine.timers());
    timer.AutoReset = false;
    std::atomic<int> fired{0};
    timer.Elapsed = [&] { ++fired; };
    timer.Start();
    Advance(0.8, 0.1f);
    // Starting again at 0.8 s moves the due time from 1.0 to 1.8 s: nothing has fired at 1.6 s,
    // and one call has been made by 1.9 s.
    timer.Start();
    Advance(0.8, 0.1f);
    EXPECT_EQ(fired, 0);
    Advance(0.3, 0.1f);
    EXPECT_EQ(fired, 1);
}

TEST(EventTest, ListenerRemovingItselfAndAddingAnotherWhileRunning) {
    Signal<int> signal;
    std::vector<std::string> calls;
    // Captured by reference, since the id is known only after Subscribe returns and the listener
    // needs it later.
    ListenerId self = 0;
    self = signal.Subscribe([&](int v) {
        calls.push_back("self" + std::to_string(v));
        signal.Unsubscribe(self);
        signal.Subscribe([&](int w) { calls.push_back("added" + std::to_string(w)); });
    });
    signal.Subscribe([&](int v) { calls.push_back("other" + std::to_string(v)); });
    signal.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"self1", "other1"})) << "the added one waits for the next call";
    calls.clear();
    signal.Invoke(2);
    // The newcomer runs after the listeners that were there before it.
    EXPECT_EQ(calls, (std::vector<std::string>{"other2", "added2"}));
}

TEST(EventTest, ListenerRemovingALaterOneStopsItBeingCalled) {
    Signal<> signal;
    int later = 0;
    ListenerId laterId = 0;
    // Reads the id at call time, by when the line below has filled it in.
    signal.Subscribe([&] { signal.Unsubscribe(laterId); });
    laterId = signal.Subscribe([&] { ++later; });
    signal.Invoke();
    EXPECT_EQ(later, 0);
    EXPECT_EQ(signal.size(), 1u);
}

TEST(EventTest, NestedInvokeAndUnsubscribeByToken) {
    Signal<> signal;
    int depth = 0, calls = 0;
    signal.Subscribe([&] {
        ++calls;
        // Only the outermost call invokes again, which gives two calls in all; without the depth
        // check the recursion would not end.
        if (depth++ == 0) signal.Invoke();
    });
    signal.Invoke();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(signal.Unsubscribe(999));
}

class Target : public SwitchableComponent {
public:
    int hits = 0;
};

TEST_F(TimerTest, EventRunsPersistentCallsFirstAndSkipsDestroyedTargets) {
    Event<int> ev;
    auto* t = engine.CreateSceneObject("T")->Attach<Target>();
    std::vector<std::string> order;
    // The call stores its target beside the function, and the event passes that target in as a
    // plain Object, hence the cast.
    ev.AddPersistentCall({t, [&](Object& o, int v) {
                              static_cast<Target&>(o).hits += v;
                              order.push_back("persistent");
                          }});
    ev.AddListener([&](int) { order.push_back("runtime"); });
    ev.Invoke(2);
    EXPECT_EQ(t->hits, 2);
    EXPECT_EQ(order, (std::vector<std::string>{"persistent", "runtime"}));
    ev.ClearListeners();
    // Clearing removes runtime listeners only; persistent calls stay.
    EXPECT_EQ(ev.persistentCallCount(), 1);
    engine.DestroyNow(&t->sceneObject());
    order.clear();
    ev.Invoke(1);
    // With the runtime listener gone, an empty list proves the persistent call was skipped because
    // its target is destroyed.
    EXPECT_TRUE(order.empty());
}

}  // namespace
