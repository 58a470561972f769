/*
 * Checks how animator states call component methods by name, and what the shared component base
 * does on enter, restore, disable and switching parts on or off. A test typically builds a
 * controller whose state carries a behaviour with method names; running frames drives the
 * animator, the behaviour resolves each name on the component of the animated object, and the
 * resulting action is called. Probe records its calls through a global pointer into the fixture's
 * list, which Take empties, so call sequences can be compared exactly. Warnings and errors are
 * read back from the fixture's log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ActiveStateToggler.h"
#include "content/Astronaut.h"
#include "content/AstronautStateMachineBehaviour.h"
#include "content/Augmentation.h"
#include "content/AugmentationStateMachineBehaviour.h"
#include "content/Drone.h"
#include "content/ContentTestSupport.h"
#include "support/EngineTest.h"
#include "zelto/AssetStore.h"
#include "zelto/Engine.h"
#include "zelto/anim/Animator.h"
#include "zelto/anim/AnimatorGraph.h"
#include "zelto/physics/Collider.h"
#include "zelto/render/Renderer.h"

using zelto::LogLevel;

namespace {

// Points at the running fixture's call list and is null while no fixture is alive. A static method
// such as Helper has no object through which to reach the fixture, so the list has to be found
// globally.
std::vector<std::string>* gProbeCalls = nullptr;

// An augmentation with every kind of parameterless method the bridge meets.
class Probe : public Augmentation {
public:
    void Poke() { Note("Poke"); }
    // The return value alone gets this method refused, so "Count" must never appear among the
    // recorded calls.
    int Count() {
        Note("Count");
        return 1;
    }
    static void Helper() { Note("Helper"); }
    bool Read(const char* name) { return GetAnimatorBool(name); }
    // Notes the call before passing it on to the base, which shows that an entry listed on
    // Augmentation still dispatches to this override.
    void Restore() override {
        Note("Restore");
        Augmentation::Restore();
    }

    // The second argument chains the base table, so a name not listed here, such as "Disable", is
    // still found on Augmentation. The table is built inside the class, which is what lets it take
    // the address of the private Secret. The GenericMethod entries name no real function: they
    // stand for methods the bridge must refuse, and the flag on MakeValue adds the return type
    // complaint to the one about arguments.
    static const MethodTable& Methods() {
        static const MethodTable table("Probe", &Augmentation::Methods(),
                                       {Method<&Probe::Poke>("Poke"), Method<&Probe::Secret>("Secret"),
                                        Method<&Probe::Count>("Count"), Method<&Probe::Helper>("Helper"),
                                        GenericMethod("Make"), GenericMethod("MakeValue", true)});
        return table;
    }
    const MethodTable& methods() const override { return Methods(); }

private:
    void Secret() { Note("Secret"); }
    static void Note(const char* what) {
        // Calls made while no fixture is alive are dropped instead of being written through a null
        // pointer.
        if (gProbeCalls) gProbeCalls->push_back(what);
    }
};

class ProbeStateMachineBehaviour : public AugmentationStateMachineBehaviour {
public:
    // An animated object without a Probe is passed over silently. A refused or unknown name yields
    // an empty action, so the check on the action must stay ahead of the call.
    void DoStateEvent(zelto::Animator& animator, const std::string& methodName) override {
        Probe* probe = animator.sceneObject().FindComponent<Probe>();
        if (!probe) return;
        if (auto action = GetMethod<Probe>(*probe, methodName)) action(*probe);
    }
    std::type_index GetTargetType() const override { return typeid(Probe); }
};

}  // namespace

// The quoted name must match the "type" text the tests hand to Controller, since the graph finds
// the behaviour by it. The field names are likewise the keys used in the JSON "fields" object.
ZELTO_STATE_BEHAVIOUR(ProbeStateMachineBehaviour, "TestProbeStateMachineBehaviour") {
    t.Field("OnEnterMethodName", &ProbeStateMachineBehaviour::OnEnterMethodName);
    t.Field("OnUpdateMethodName", &ProbeStateMachineBehaviour::OnUpdateMethodName);
    t.Field("OnExitMethodName", &ProbeStateMachineBehaviour::OnExitMethodName);
}

namespace {

// Idle -> Busy while "Go" is set; Busy's behaviour names come from the test.
std::string Controller(const std::string& behaviourType, const std::string& busyFields) {
    // The text is cut open twice. behaviourType lands between quotes and must be a bare name,
    // while busyFields is pasted as it is and must be a whole JSON object, "{}" when no names are
    // given. Both transitions read "Go", so setting it leads into Busy and clearing it leads back
    // to Idle.
    return R"({"parameters": [{"name": "Go", "type": "Bool"}],
      "layers": [{"name": "Base Layer", "defaultState": "Idle",
        "states": [{"name": "Idle"},
                   {"name": "Busy", "behaviours": [{"type": ")" +
           behaviourType + R"(", "fields": )" + busyFields + R"(}]}],
        "transitions": [{"from": "Idle", "to": "Busy", "conditions": [{"parameter": "Go", "mode": "If"}]},
                        {"from": "Busy", "to": "Idle", "conditions": [{"parameter": "Go", "mode": "Unless"}]}]}]})";
}

class AugmentationTest : public testsupport::EngineTest {
protected:
    // The calls member is already constructed when this body runs, so its address can be handed
    // out here.
    AugmentationTest() { gProbeCalls = &calls; }
    // Cleared before calls is destroyed. The inherited engine lives longer than this class's
    // members, so a note made during its teardown finds null and not a dead list.
    ~AugmentationTest() override { gProbeCalls = nullptr; }

    // The graph is set before T is attached, so the component meets a ready animator on its first
    // step. The animator member follows the newest object, so a second call in one test redirects
    // it.
    template <class T>
    T* Make(const std::string& controllerText) {
        auto* go = engine.CreateSceneObject("Character");
        animator = go->Attach<zelto::Animator>();
        animator->SetGraph(zelto::AnimatorGraph::FromJson(zelto::Json::parse(controllerText), "Test",
                                                          zelto::AssetStore::Of(engine)));
        return go->Attach<T>();
    }
    // Returns what was recorded since the last call and leaves the list empty, so each comparison
    // covers only the frames in between.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    zelto::Animator* animator = nullptr;
    std::vector<std::string> calls;
};

using V = std::vector<std::string>;

// Counts its enter steps.
struct EnterCounter : Augmentation {
    std::vector<double> enteredAt;
    void OnEnter() override { enteredAt.push_back(engine().time().time()); }
};

TEST_F(AugmentationTest, EnterRunsOnceOneSecondAfterTheStartStep) {
    auto* counter = engine.CreateSceneObject("Counter")->Attach<EnterCounter>();
    Frames(1, 0.1f);  // starts at game time 0.1
    // Game time is now 1.0, only 0.9 s after the start at 0.1, so the step must still be waiting.
    Frames(9, 0.1f);
    EXPECT_TRUE(counter->enteredAt.empty());
    Frames(1, 0.1f);  // 1.1: one second after the start
    ASSERT_EQ(counter->enteredAt.size(), 1u);
    EXPECT_NEAR(counter->enteredAt[0], 1.1, 1e-6);
    // Five more seconds pass, which would expose a step that repeats.
    Frames(50, 0.1f);
    EXPECT_EQ(counter->enteredAt.size(), 1u);
}

TEST_F(AugmentationTest, GetMethodResolvesByClassAndWarnsOncePerRefusedName) {
    auto* probe = Make<Probe>(Controller("TestProbeStateMachineBehaviour", "{}"));
    // A separate bridge from the one inside the graph, so its cache starts empty and the count at
    // the end covers only the names below.
    ProbeStateMachineBehaviour bridge;
    struct Case {
        std::string name;
        bool callable;
        V warnings;
    };
    const std::string tail = "\" must have ";
    const Case cases[] = {
        {"Poke", true, {}},
        {"Secret", true, {}},   // not public
        {"Restore", true, {}},  // listed on the base, virtual: the override runs
        {"Disable", true, {}},  // declared only on the base
        {"Count", false, {"Method \"Count\" must have a return type of void to be used with AugmentationStateMachineBehaviour"}},
        {"Make", false, {"Method \"Make\" must have no arguments to be used with AugmentationStateMachineBehaviour"}},
        {"MakeValue", false,
         {"Method \"MakeValue\" must have a return type of void to be used with AugmentationStateMachineBehaviour",
          "Method \"MakeValue\" must have no arguments to be used with AugmentationStateMachineBehaviour"}},
        {"Helper", false, {}},  // static: refused without a word
        {"poke", false, {"Method \"poke\" could not be found on object of type Probe"}},  // case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first round resolves the name and may warn. The next two must give the same answer
        // without a word, which shows that refusals are remembered as well as successes.
        for (int round = 0; round < 3; ++round) {
            log->Clear();
            auto action = bridge.GetMethod<Probe>(*probe, c.name);
            EXPECT_EQ(bool(action), c.callable);
            // Running the action proves which method was bound, not just that one was. "Disable"
            // runs too but leaves no note, because Probe does not override it.
            if (action) action(*probe);
            EXPECT_EQ(log->Texts(LogLevel::Warning), round == 0 ? c.warnings : V{});
        }
    }
    // Three rounds give three notes for each callable name that records itself. Count and Helper
    // are missing because they were refused, not because they failed to note.
    EXPECT_EQ(Take(), (V{"Poke", "Poke", "Poke", "Secret", "Secret", "Secret", "Restore", "Restore", "Restore"}));
    // One cache entry per distinct name, nine here, whether callable or refused. "Poke" and "poke"
    // take separate entries.
    EXPECT_EQ(bridge.CachedCount(Probe::Methods()), std::size(cases));
}

TEST_F(AugmentationTest, StatesCallTheirNamesOnEnterUpdateAndExit) {
    Make<Probe>(Controller("TestProbeStateMachineBehaviour",
                           R"({"OnEnterMethodName": "", "OnUpdateMethodName": "Poke", "OnExitMethodName": "Secret"})"));
    Frames(1, 0.1f);
    animator->SetBool("Go", true);
    // The frame that enters Busy already runs its update, so three frames give three calls and not
    // two.
    Frames(3, 0.1f);
    EXPECT_EQ(Take(), (V{"Poke", "Poke", "Poke"}));  // nothing on entry: its name is empty
    animator->SetBool("Go", false);
    Frames(1, 0.1f);
    EXPECT_EQ(Take(), (V{"Poke", "Secret"}));  // the last update, then the exit
    // An empty name counts as "nothing to call" and must not be reported as a method that could
    // not be found.
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
}

TEST_F(AugmentationTest, AMisspeltUpdateNameWarnsOnceNotEveryFrame) {
    auto* astronaut =
        Make<Astronaut>(Controller("AstronautStateMachineBehaviour", R"({"OnUpdateMethodName": "StartDriling"})"));
    (void)astronaut;
    Frames(1, 0.1f);
    animator->SetBool("Go", true);
    // The update name is looked up on each of these frames, so without the remembered refusal the
    // log would fill with copies of one warning.
    Frames(30, 0.1f);
    EXPECT_EQ(log->Texts(LogLevel::Warning),
              V{"Method \"StartDriling\" could not be found on object of type Astronaut"});
}

TEST_F(AugmentationTest, TheAstronautBridgeCallsItsMethodsAndSkipsObjectsWithoutOne) {
    auto* go = engine.CreateSceneObject("Astronaut");
    animator = go->Attach<zelto::Animator>();
    animator->SetGraph(zelto::AnimatorGraph::FromJson(zelto::Json::parse(R"({
      "parameters": [{"name": "Go", "type": "Bool"}, {"name": "IsDrilling", "type": "Bool"}, {"name": "IsWaving", "type": "Bool"}],
      "layers": [{"name": "Base Layer", "defaultState": "Idle",
        "states": [{"name": "Idle", "behaviours": [{"type": "AstronautStateMachineBehaviour",
                                                    "fields": {"OnEnterMethodName": "HandleVirtualButtonPressed",
                                                               "OnExitMethodName": "StartDrilling"}}]},
                   {"name": "Busy"}],
        "transitions": [{"from": "Idle", "to": "Busy", "conditions": [{"parameter": "Go", "mode": "If"}]}]}]})"),
                                                      "Test", zelto::AssetStore::Of(engine)));
    go->Attach<Astronaut>();
    // The default state is entered on the first frame like any other, so its enter name runs and
    // sets "IsWaving" with no transition involved.
    Frames(1, 0.1f);
    EXPECT_TRUE(animator->GetBool("IsWaving"));
    EXPECT_FALSE(animator->GetBool("IsDrilling"));
    animator->SetBool("Go", true);
    // The transition leaves Idle on this frame, and the exit name sets "IsDrilling".
    Frames(1, 0.1f);
    EXPECT_TRUE(animator->GetBool("IsDrilling"));
    auto* bridge = animator->FindStateBehaviour<AstronautStateMachineBehaviour>();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->GetTargetType(), std::type_index(typeid(Astronaut)));
    // Only the enter and exit names were looked up; the update name was not given and takes no
    // entry.
    EXPECT_EQ(bridge->CachedCount(Astronaut::Methods()), 2u);
    EXPECT_TRUE(log->entries().empty());


    // No astronaut on the animated object: its events do nothing.
    auto* bare = engine.CreateSceneObject("Bare")->Attach<zelto::Animator>();
    log->Clear();
    bridge->DoStateEvent(*bare, "StartDrilling");
    EXPECT_TRUE(log->entries().empty());

    // The astronaut it found is held weakly: once destroyed, a new one is found.
    engine.DestroyNow(go->FindComponent<Astronaut>());
    // The flag is cleared first so that the next checks can tell a fresh write from the value left
    // by the earlier exit.
    animator->SetBool("IsDrilling", false);
    bridge->DoStateEvent(*animator, "StartDrilling");
    EXPECT_FALSE(animator->GetBool("IsDrilling"));
    go->Attach<Astronaut>();
    bridge->DoStateEvent(*animator, "StartDrilling");
    EXPECT_TRUE(animator->GetBool("IsDrilling"));
}

TEST_F(AugmentationTest, WithoutAnAnimatorWritesAreSkippedWithOneError) {
    auto* drone = engine.CreateSceneObject("Drone")->Attach<Drone>();
    Frames(1);
    drone->HandleVirtualButtonPressed();
    drone->HandleVirtualButtonReleased();
    drone->Restore();
    // Long enough at the default step to pass the one-second wait, so the enter step's own writes
    // are covered by the single error as well.
    Frames(80);  // the enter step runs too
    auto* probe = engine.CreateSceneObject("Probe")->Attach<Probe>();
    // Reading without an animator gives false. The second read shows that reads share the
    // once-only report; the Probe still gets an error of its own, because the report is kept per
    // component and not globally.
    EXPECT_FALSE(probe->Read("IsWaving"));
    EXPECT_FALSE(probe->Read("IsWaving"));
    EXPECT_EQ(log->Texts(LogLevel::Error),
              (V{"Drone on 'Drone' has no animator on its object: its animator parameters are not set.",
                 "Probe on 'Probe' has no animator on its object: its animator parameters are not set."}));
}

TEST_F(AugmentationTest, RestoreExitsAndPutsTheAnimatorBackToItsDefaults) {
    auto* go = engine.CreateSceneObject("Astronaut");
    animator = go->Attach<zelto::Animator>();
    animator->SetGraph(zelto::AssetStore::Of(engine).Load<zelto::AnimatorGraph>("Astronaut"));
    auto* astronaut = go->Attach<Astronaut>();
    auto* drill = engine.CreateSceneObject("Drill")->Attach<DrillController>();
    astronaut->Drill = drill;
    int exits = 0;
    astronaut->OnExitEvent = [&] { ++exits; };
    Frames(1, 0.1f);
    astronaut->HandleVirtualButtonPressed();
    astronaut->SetAnimationIsDrillingToTrue();
    // Moves the animator away from its default state; otherwise the state check after Restore
    // would pass without Restore doing anything.
    animator->Play("Drilling");
    Frames(2, 0.1f);
    astronaut->Restore();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(drill->IsDrilling);
    EXPECT_FALSE(animator->GetBool("IsWaving"));
    // defaultState is an index into the layer's states, so it is turned into a name before it is
    // matched.
    const zelto::GraphLayer& layer = animator->graph()->layers[0];
    EXPECT_TRUE(animator->CurrentStateInfo(0).Matches(layer.states[layer.defaultState].name));

    astronaut->HandleVirtualButtonPressed();
    astronaut->Disable();  // the exit step alone
    EXPECT_EQ(exits, 2);
    EXPECT_FALSE(animator->GetBool("IsWaving"));
}

TEST_F(AugmentationTest, SwitchesRenderersAndCollidersBelowItInactiveOnesIncluded) {
    auto* root = engine.CreateSceneObject("Root");
    auto* probe = root->Attach<Probe>();
    auto* child = engine.CreateSceneObject("Child", &root->transform());
    auto* hidden = engine.CreateSceneObject("Hidden", &child->transform());
    // Inactive before the switch, so a search that visits only active objects would leave its
    // renderer enabled and fail the check below.
    hidden->SetActive(false);
    std::vector<zelto::Renderer*> renderers{contenttest::AddRenderer(root, nullptr),
                                            contenttest::AddRenderer(hidden, nullptr)};
    auto* collider = child->Attach<zelto::BoxShape>();
    probe->SetRenderersEnabled(false);
    probe->SetCollidersEnabled(false);
    for (auto* r : renderers) EXPECT_FALSE(r->enabled());
    EXPECT_FALSE(collider->enabled());
    probe->SetRenderersEnabled(true);
    for (auto* r : renderers) EXPECT_TRUE(r->enabled());
}

TEST_F(AugmentationTest, ToggleActiveTwiceRestoresTheOwnFlag) {
    auto* parent = engine.CreateSceneObject("Parent");
    auto* go = engine.CreateSceneObject("Toggled", &parent->transform());
    auto* toggler = go->Attach<ActiveStateToggler>();
    parent->SetActive(false);  // the object's own flag counts, not its parent's
    // The own flag is still true under the inactive parent, so the first toggle must clear it. A
    // toggle based on the effective state would read false and set the flag instead.
    toggler->ToggleActive();
    EXPECT_FALSE(go->selfActive());
    toggler->ToggleActive();
    EXPECT_TRUE(go->selfActive());
}

}  // namespace

namespace {

TEST_F(AugmentationTest, EveryNameTheShippedAstronautControllerGivesResolves) {
    auto graph = zelto::AssetStore::Of(engine).Load<zelto::AnimatorGraph>("Astronaut");
    ASSERT_TRUE(graph);
    auto* astronaut = engine.CreateSceneObject("Astronaut")->Attach<Astronaut>();
    AstronautStateMachineBehaviour bridge;
    int names = 0;
    for (const auto& layer : graph->layers)
        for (const auto& state : layer.states)
            for (const auto& b : state.behaviours) {
                EXPECT_EQ(b.type, "AstronautStateMachineBehaviour");
                for (const char* field : {"OnEnterMethodName", "OnUpdateMethodName", "OnExitMethodName"}) {
                    // A state may leave out any of the three names, so only those present are
                    // resolved.
                    if (!b.fields.contains(field)) continue;
                    const std::string name = b.fields[field];
                    SCOPED_TRACE(state.name + " " + field + " " + name);
                    EXPECT_TRUE(bool(bridge.GetMethod<Astronaut>(*astronaut, name)));
                    ++names;
                }
            }
    // Guards against an empty pass: if the controller lost its behaviours or its fields were
    // renamed, the loops would check nothing and still succeed.
    EXPECT_GE(names, 6);
    EXPECT_TRUE(log->Texts(LogLevel::Warning).empty());
}

}  // namespace
