/*
 * Runs an engine frame by frame and compares the exact sequence of component callbacks with an
 * expected list. Recorders append "name:step" strings through gRecord to the fixture's calls
 * vector, and hooks in some tests push into that same vector, so one list shows the order across
 * objects and phases. Take() hands the list over and empties it, so an expectation covers just
 * what happened since the previous Take(). A bare Take() therefore marks where setup ends and the
 * part under test begins.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "support/EngineTest.h"

using namespace zelto;

namespace {

// Set while a LifecycleTest fixture exists and null otherwise. Note tests it, so a callback that
// fires while the base fixture is being torn down records nothing instead of writing to a
// destroyed vector.
std::vector<std::string>* gRecord = nullptr;

// Records every callback it receives as "name:step".
class Recorder : public SwitchableComponent {
public:
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override {
        Note("update");
        // Runs after the note, so whatever the test injects here shows up in the record behind
        // this object's "update".
        if (onUpdate) onUpdate(*this);
    }
    void OnLateUpdate() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnAppPause(bool p) override { Note(p ? "pause" : "resume"); }
    std::function<void(Recorder&)> onUpdate;

protected:
    void Note(const char* step) {
        if (gRecord) gRecord->push_back(sceneObject().name() + ":" + step);
    }
};

// A recorder whose start step also starts a routine that notes every resumption
// after the per-frame steps, and one that notes every end of frame.
class RoutineRecorder : public Recorder {
public:
    // Calls the base first so that "start" is recorded ahead of anything the two routines do.
    void OnStart() override {
        Recorder::OnStart();
        StartRoutine(EachFrame());
        StartRoutine(EachEndOfFrame());
    }

private:
    // Waits before its first note, so starting it records nothing. Started in frame 1, it first
    // notes "routine" in frame 2.
    Routine EachFrame() {
        for (;;) {
            co_await NextFrame{};
            Note("routine");
        }
    }
    // The same loop with a different wait: started in frame 1, it already notes at the end of
    // frame 1.
    Routine EachEndOfFrame() {
        for (;;) {
            co_await EndOfFrame{};
            Note("end of frame");
        }
    }
};

// Overrides no step, so it serves as a component that must stay out of the step lists and as a
// search target that leaves no record.
class Inert : public SwitchableComponent {};

class LifecycleTest : public testsupport::EngineTest {
protected:
    LifecycleTest() { gRecord = &calls; }
    // The derived destructor body runs before the calls member and the base are destroyed, so the
    // pointer is cleared while its target still exists.
    ~LifecycleTest() override { gRecord = nullptr; }
    // std::exchange returns the old list and leaves an empty one behind in a single step.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;
};

using V = std::vector<std::string>;

// The phases other layers attach to, with the stage the engine is in while they run.
struct HookPhase {
    FramePhase phase;
    const char* name;
    Engine::Stage stage;
};
// Listed in frame order. The hook test indexes its framesSeen array in parallel with this table,
// and the expected records name the hooks in this same order.
constexpr HookPhase kHookPhases[] = {
    {FramePhase::Input, "input", Engine::Stage::Hooks},
    {FramePhase::SceneLoad, "scene load", Engine::Stage::Hooks},
    {FramePhase::AR, "AR", Engine::Stage::Hooks},
    {FramePhase::Render, "render", Engine::Stage::Render},
};

TEST_F(LifecycleTest, AddedComponentCreatesAndEnablesAtOnceAndStartsBeforeItsFirstUpdate) {
    auto* go = engine.CreateSceneObject("A");
    go->Attach<Recorder>();
    // No frame has run yet: Attach itself runs create and enable. Start waits for the next frame,
    // and the third expectation shows it does not repeat.
    EXPECT_EQ(Take(), (V{"A:create", "A:enable"}));
    Frames(1);
    EXPECT_EQ(Take(), (V{"A:start", "A:update", "A:late"}));
    Frames(1);
    EXPECT_EQ(Take(), (V{"A:update", "A:late"}));
}

TEST_F(LifecycleTest, ParentActivationReachesChildrenAndInactiveObjectsWaitForIt) {
    auto* parent = engine.CreateSceneObject("P");
    // Must come before the Attach calls, because attaching to an active object would create the
    // component at once.
    parent->SetActive(false);
    auto* child = engine.CreateSceneObject("C", &parent->transform());
    child->Attach<Recorder>();
    parent->Attach<Recorder>();
    Frames(2);
    EXPECT_TRUE(Take().empty()) << "an inactive object runs no step, not even creation";
    // The object's own flag and its effective state are separate: the child stays selfActive while
    // its parent makes it inactive in the tree.
    EXPECT_FALSE(child->activeInTree());
    EXPECT_TRUE(child->selfActive());

    parent->SetActive(true);
    // The child's recorder was attached first, yet P comes first: the walk follows the hierarchy,
    // finishing create and enable on one object before going down to the next.
    EXPECT_EQ(Take(), (V{"P:create", "P:enable", "C:create", "C:enable"}));
    Frames(1);
    // Within a frame the steps are grouped by kind, so both starts precede both updates, and both
    // updates precede both late steps.
    EXPECT_EQ(Take(), (V{"P:start", "C:start", "P:update", "C:update", "P:late", "C:late"}));

    parent->SetActive(false);
    EXPECT_EQ(Take(), (V{"P:disable", "C:disable"}));
    Frames(1);
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    Frames(1);
    EXPECT_EQ(Take(), (V{"P:enable", "C:enable", "P:update", "C:update", "P:late", "C:late"}))
        << "start runs only once";
}

TEST_F(LifecycleTest, DisabledComponentStartsOnlyWhenFirstEnabled) {
    auto* go = engine.CreateSceneObject("A");
    auto* r = go->Attach<Recorder>();
    Take();
    r->SetEnabled(false);
    EXPECT_EQ(Take(), (V{"A:disable"}));
    Frames(2);
    EXPECT_TRUE(Take().empty()) << "no start while disabled";
    r->SetEnabled(true);
    Frames(1);
    // Enable is recorded by SetEnabled itself; start was still owed and comes in the next frame,
    // just before the first update.
    EXPECT_EQ(Take(), (V{"A:enable", "A:start", "A:update", "A:late"}));
}

TEST_F(LifecycleTest, ObjectDestroyedDuringUpdateGoesAtTheEndOfTheFrame) {
    auto* victim = engine.CreateSceneObject("V");
    victim->Attach<Recorder>();
    auto* killer = engine.CreateSceneObject("K");
    auto* k = killer->Attach<Inert>();
    Ref<SceneObject> ref(victim);
    // Held next to the object reference to show that destroying the object also clears references
    // to its components.
    Ref<Recorder> compRef(victim->FindComponent<Recorder>());
    Frames(1);
    Take();

    // Destroys its target once from inside an update, then looks the target up by handle straight
    // away. A non-null result shows that Destroy only queues the work.
    struct Killer : SwitchableComponent {
        SceneObject* target = nullptr;
        bool seenAfter = false;
        void OnUpdate() override {
            if (target) {
                engine().Destroy(target);
                seenAfter = engine().objectTable().Get(target->handle()) != nullptr;
                target = nullptr;
            }
        }
    };
    auto* kill = killer->Attach<Killer>();
    (void)k;
    Frames(1);  // the killer starts
    // The killer's first frame ran with a null target and did nothing; this arms it for the next
    // one.
    kill->target = victim;
    Frames(1);
    EXPECT_TRUE(kill->seenAfter) << "still there for the rest of the frame";
    auto c = Take();
    // The victim's late step still ran in that frame, then it was disabled and destroyed.
    ASSERT_GE(c.size(), 2u);
    // Counted from the end of the list, so the check does not depend on how many steps came before
    // the destruction.
    EXPECT_EQ(c[c.size() - 2], "V:disable");
    EXPECT_EQ(c.back(), "V:destroy");
    EXPECT_FALSE(ref);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsInTheNextFrame) {
    auto* maker = engine.CreateSceneObject("M");
    auto* r = maker->Attach<Recorder>();
    Frames(1);
    Take();
    r->onUpdate = [](Recorder& self) {
        self.engine().CreateSceneObject("N")->Attach<Recorder>();
        // Makes the callback a one-shot; otherwise the next frame would create a second "N" and
        // add to its record.
        self.onUpdate = nullptr;
    };
    Frames(1);
    // N is created and enabled in the middle of M's update, but it gets neither start nor late
    // step in this frame.
    EXPECT_EQ(Take(), (V{"M:update", "N:create", "N:enable", "M:late"}));
    Frames(1);
    // N:start comes before M:update although M is older, because start steps run ahead of the
    // frame's updates.
    EXPECT_EQ(Take(), (V{"N:start", "M:update", "N:update", "M:late", "N:late"}));
}

TEST_F(LifecycleTest, OnlyComponentsThatOverrideTheStepAreInItsList) {
    auto* go = engine.CreateSceneObject("A");
    for (int i = 0; i < 10; ++i) go->Attach<Inert>();
    go->Attach<Recorder>();
    Frames(1);
    // Eleven components are attached, and the ten Inert ones add nothing to either count.
    EXPECT_EQ(engine.updateCount(), 1u);
    EXPECT_EQ(engine.lateUpdateCount(), 1u);
    go->SetActive(false);
    // No frame runs in between: deactivation takes the component off the list immediately.
    EXPECT_EQ(engine.updateCount(), 0u);
}

TEST_F(LifecycleTest, DestroyImmediateAndDelayedDestroy) {
    auto* a = engine.CreateSceneObject("A");
    a->Attach<Recorder>();
    auto* child = engine.CreateSceneObject("C", &a->transform());
    child->Attach<Recorder>();
    Take();
    engine.DestroyNow(a);
    // The whole subtree is disabled before any of it is destroyed, so the child's disable comes
    // before the parent's destroy.
    EXPECT_EQ(Take(), (V{"A:disable", "C:disable", "A:destroy", "C:destroy"}));
    EXPECT_EQ(engine.activeScene().rootCount(), 0);

    auto* b = engine.CreateSceneObject("B");
    Ref<SceneObject> rb(b);
    // The delay is 0.5 seconds: after 0.4 the object is still there, and after 0.6 in total it is
    // gone.
    engine.Destroy(b, 0.5f);
    Advance(0.4);
    EXPECT_TRUE(rb);
    Advance(0.2);
    EXPECT_FALSE(rb);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    auto* go = engine.CreateSceneObject("A");
    auto* r = go->Attach<Recorder>();
    Ref<Recorder> ref(r);
    Take();
    engine.Destroy(r);
    // Destroying a component is queued like destroying an object, so the reference holds until the
    // frame ends.
    EXPECT_TRUE(ref);
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->FindComponent<Recorder>(), nullptr);
    // Even with destruction pending before its first frame, the component still gets start, update
    // and late before it is disabled and destroyed.
    EXPECT_EQ(Take(), (V{"A:start", "A:update", "A:late", "A:disable", "A:destroy"}));
}

TEST_F(LifecycleTest, PauseReachesLiveComponents) {
    auto* a = engine.CreateSceneObject("A");
    a->Attach<Recorder>();
    auto* b = engine.CreateSceneObject("B");
    b->Attach<Recorder>();
    // B has already been created and enabled, so this shows that an inactive object is skipped
    // even if it was live before.
    b->SetActive(false);
    Take();
    engine.SetPaused(true);
    engine.SetPaused(false);
    EXPECT_EQ(Take(), (V{"A:pause", "A:resume"}));
}

// The whole frame in one recording: the clock first, then input, scene load and
// AR; start steps, per-frame steps, routines, late steps; render; end-of-frame
// routines; and destruction last.
TEST_F(LifecycleTest, HookPhasesRunAtTheirPlaceInTheFrameOrder) {
    // Added in the reverse of frame order: the phase decides when a hook runs, not when it was added.
    int64_t framesSeen[std::size(kHookPhases)] = {};
    // The index is signed because the loop counts down past zero; an unsigned one would never fail
    // i >= 0.
    for (int i = int(std::size(kHookPhases)) - 1; i >= 0; --i) {
        const HookPhase& h = kHookPhases[i];
        // Keeping a reference to h is possible because the table has static storage. The slot
        // pointer is captured by value, since i changes with each pass.
        engine.AddHook(h.phase, [this, &h, seen = &framesSeen[i]] {
            calls.push_back(std::string("hook:") + h.name);
            EXPECT_EQ(engine.phase(), h.phase) << h.name;
            EXPECT_EQ(engine.stage(), h.stage) << h.name;
            *seen = engine.frame();
        });
    }
    auto* a = engine.CreateSceneObject("A")->Attach<RoutineRecorder>();
    auto* victim = engine.CreateSceneObject("V");
    victim->Attach<Recorder>();
    Ref<SceneObject> victimRef(victim);
    Take();

    Frames(1);
    EXPECT_EQ(Take(), (V{"hook:input", "hook:scene load", "hook:AR", "A:start", "V:start", "A:update", "V:update",
                         "A:late", "V:late", "hook:render", "A:end of frame"}))
        << "a routine started in a start step waits for the next frame; one waiting for the end of the frame ends "
           "this one";
    for (size_t i = 0; i < std::size(kHookPhases); ++i)
        EXPECT_EQ(framesSeen[i], 1) << kHookPhases[i].name << ": the clock advances before any hook runs";

    // V's destruction is requested during A's update, yet V still updates and runs its late step;
    // its disable and destroy come after the end-of-frame routine.
    a->onUpdate = [victim](Recorder& self) { self.engine().Destroy(victim); };
    Frames(1);
    EXPECT_EQ(Take(), (V{"hook:input", "hook:scene load", "hook:AR", "A:update", "V:update", "A:routine", "A:late",
                         "V:late", "hook:render", "A:end of frame", "V:disable", "V:destroy"}));
    EXPECT_FALSE(victimRef);
    for (size_t i = 0; i < std::size(kHookPhases); ++i) EXPECT_EQ(framesSeen[i], 2) << kHookPhases[i].name;

    // Removes the last object and with it both routines, so the next frame's record can hold hook
    // entries alone.
    engine.DestroyNow(&a->sceneObject());
    Take();
    Frames(1);
    EXPECT_EQ(Take(), (V{"hook:input", "hook:scene load", "hook:AR", "hook:render"}))
        << "hooks run in a frame with no objects";
}

TEST_F(LifecycleTest, HooksOfAPhaseRunInTheOrderAddedUntilRemoved) {
    // Declared up front and captured by reference, because second gets its value only after the
    // first hook has been added. A copy would hold 0.
    Engine::HookId first = 0, second = 0;
    first = engine.AddHook(FramePhase::Input, [this, &first, &second] {
        calls.push_back("first");
        if (engine.frame() == 2) engine.RemoveHook(second);
        if (engine.frame() == 3) {
            engine.RemoveHook(first);
            // Recorded after the removal to show that the running hook can still use its captures
            // until it returns.
            calls.push_back("first, after removing itself");
        }
    });
    second = engine.AddHook(FramePhase::Input, [this] { calls.push_back("second"); });
    const Engine::HookId third = engine.AddHook(FramePhase::Input, [this] { calls.push_back("third"); });
    Frames(1);
    EXPECT_EQ(Take(), (V{"first", "second", "third"}));
    Frames(1);
    EXPECT_EQ(Take(), (V{"first", "third"})) << "removed by an earlier hook of the same phase, it no longer runs";
    Frames(1);
    EXPECT_EQ(Take(), (V{"first", "first, after removing itself", "third"})) << "a hook may remove itself";
    engine.RemoveHook(third);
    Frames(2);
    EXPECT_TRUE(Take().empty()) << "removed between frames";
}

TEST_F(LifecycleTest, HookAddedWhileAPhaseRunsJoinsTheLaterPhasesOfThatFrame) {
    // A scene loaded in its phase may bring services that attach hooks of
    // their own; the running hook still reads its own state afterwards.
    const char* note = "loaded";
    // The note is captured by value, so it lives inside the hook's own closure and reading it
    // later tests that the closure survived the additions.
    engine.AddHook(FramePhase::SceneLoad, [this, note] {
        // Without this guard each frame would add another batch of render hooks.
        if (engine.frame() != 1) return;
        // Thirty-two additions make it likely that a growing container of hooks has to reallocate
        // while this hook is still running.
        for (int i = 0; i < 32; ++i)
            engine.AddHook(FramePhase::Render, [this, i] {
                // Only one of the 32 hooks records, so the expected list stays at one entry per
                // frame.
                if (i == 0) calls.push_back("added:render");
            });
        calls.push_back(note);
    });
    Frames(1);
    EXPECT_EQ(Take(), (V{"loaded", "added:render"}));
    Frames(1);
    EXPECT_EQ(Take(), (V{"added:render"}));
}

TEST_F(LifecycleTest, SearchesGoDepthFirstObjectFirstAndSkipInactiveUnlessAsked) {
    auto* root = engine.CreateSceneObject("Root");
    auto* a = engine.CreateSceneObject("A", &root->transform());
    auto* a1 = engine.CreateSceneObject("A1", &a->transform());
    auto* b = engine.CreateSceneObject("B", &root->transform());
    auto* ra1 = a1->Attach<Inert>();
    auto* rb = b->Attach<Inert>();
    EXPECT_EQ(root->FindInSubtree<Inert>(), ra1) << "A's subtree comes before B";
    // A1 keeps its own active flag but becomes inactive through A, so the default searches now
    // pass over it and reach B.
    a->SetActive(false);
    EXPECT_EQ(root->FindInSubtree<Inert>(), rb);
    EXPECT_EQ(root->FindInSubtree<Inert>(true), ra1);
    EXPECT_EQ(engine.FindFirst<Inert>(), rb);
    EXPECT_EQ(engine.FindAll<Inert>(true).size(), 2u);
    // The ancestor search begins at the object itself, so it returns A1's own transform. The flag
    // is needed because A1 is inactive here.
    EXPECT_EQ(a1->FindInAncestors<Transform>(true), &a1->transform());
    // A scene path starts with the name of a root and passes through the inactive A;
    // Transform::Find below takes a path relative to itself.
    EXPECT_EQ(engine.activeScene().Find("Root/A/A1"), a1);
    EXPECT_EQ(root->transform().Find("B"), &b->transform());
    EXPECT_EQ(engine.activeScene().Find("Root/X"), nullptr);
}

TEST_F(LifecycleTest, HeldRootRunsNoStepUntilReleased) {
    auto* go = engine.CreateSceneObject("H");
    // Has to precede Attach, which would otherwise run create at once.
    go->SetHeld(true);
    go->Attach<Recorder>();
    EXPECT_TRUE(Take().empty());
    go->SetHeld(false);
    EXPECT_EQ(Take(), (V{"H:create", "H:enable"}));
}

TEST_F(LifecycleTest, CreationStepOfAParentSeesItsChildrenActive) {
    // Searches just once, in its creation step, so found shows what the subtree looked like at
    // that moment.
    struct Finder : SwitchableComponent {
        Inert* found = nullptr;
        void OnCreate() override { found = FindInSubtree<Inert>(); }
    };
    auto* root = engine.CreateSceneObject("Root");
    // Holding the root delays Finder's creation step until the child is in place. Without it
    // Attach would run the search while the root had no children, and found would stay null.
    root->SetHeld(true);
    auto* finder = root->Attach<Finder>();
    engine.CreateSceneObject("Child", &root->transform())->Attach<Inert>();
    root->SetHeld(false);
    EXPECT_NE(finder->found, nullptr);
}

}  // namespace
