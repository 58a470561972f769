/*
 * Drives an Animator through a small JSON state graph in 0.1 s frames and checks its current
 * state, its parameters and the order of its behaviour callbacks. The graph loader creates the
 * behaviours, so the fixture can't hand them its log; they reach it through one global pointer
 * that the fixture sets and clears. Each test steps frames, then takes the callbacks gathered
 * since the last take. The final test needs no engine: it feeds malformed graphs to the loader and
 * checks the errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "zelto/AssetStore.h"
#include "zelto/anim/Animator.h"
#include "zelto/anim/StateBehaviour.h"

using namespace zelto;

namespace {

// Null whenever no AnimatorTest fixture is alive; callbacks are then dropped.
std::vector<std::string>* gCalls = nullptr;

// Writes "tag:enter|update|exit:state" for each callback it gets.
class RecordingBehaviour : public StateBehaviour {
public:
    std::string tag;
    void StateEntered(Animator& a, StateInfo s, int layer) override { Note(a, s, layer, "enter"); }
    void StateUpdated(Animator& a, StateInfo s, int layer) override { Note(a, s, layer, "update"); }
    void StateExited(Animator& a, StateInfo s, int layer) override { Note(a, s, layer, "exit"); }

private:
    void Note(Animator& a, StateInfo, int layer, const char* what) {
        (void)a;
        // Layer 0 adds no suffix, so entering Closed there logs "Closed:enter"; on any other layer
        // it would be "Closed:enter:1".
        if (gCalls) gCalls->push_back(tag + ":" + what + (layer ? ":1" : ""));
    }
};

}  // namespace

// The string is the "type" that graph JSON refers to, and the field registered here is what its
// "fields" may set.
ZELTO_STATE_BEHAVIOUR(RecordingBehaviour, "TestRecordingBehaviour") { t.Field("tag", &RecordingBehaviour::tag); }

namespace {

// Waving has no behaviour, so it leaves no trace in the log. Its way out has no condition, only a
// gate time counted in lengths of the state: 1 x 0.5 s.
const char* kPanel = R"({
  "parameters": [{"name": "Open", "type": "Bool"}, {"name": "Wave", "type": "Trigger"},
                 {"name": "Speed", "type": "Float", "default": 0.5}],
  "layers": [{
    "name": "Base Layer", "defaultState": "Closed",
    "states": [
      {"name": "Closed", "behaviours": [{"type": "TestRecordingBehaviour", "fields": {"tag": "Closed"}}]},
      {"name": "Opened", "behaviours": [{"type": "TestRecordingBehaviour", "fields": {"tag": "Opened"}}]},
      {"name": "Waving", "length": 0.5}
    ],
    "transitions": [
      {"from": "Closed", "to": "Opened", "duration": 0.25, "conditions": [{"parameter": "Open", "mode": "If"}]},
      {"from": "Opened", "to": "Closed", "duration": 0.25, "conditions": [{"parameter": "Open", "mode": "Unless"}]},
      {"from": "Any", "to": "Waving", "conditions": [{"parameter": "Wave", "mode": "If"}]},
      {"from": "Waving", "to": "Closed", "timeGated": true, "gateTime": 1}
    ]
  }]
})";

class AnimatorTest : public testsupport::EngineTest {
protected:
    AnimatorTest() {
        gCalls = &calls;
        auto controller = AnimatorGraph::FromJson(Json::parse(kPanel), "Panel", AssetStore::Of(engine));
        animator = engine.CreateSceneObject("Panel")->Attach<Animator>();
        animator->SetGraph(controller);
    }
    // Runs before the members and the base fixture are destroyed, so a callback during engine
    // teardown can't write to a dead vector.
    ~AnimatorTest() override { gCalls = nullptr; }
    // Leaves the log empty, so each call returns only what came since the previous one.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    Animator* animator = nullptr;
    std::vector<std::string> calls;
};

using V = std::vector<std::string>;

TEST_F(AnimatorTest, TransitionsTakeTheirDurationAndCallBehavioursInOrder) {
    Frames(1, 0.1f);
    EXPECT_EQ(Take(), (V{"Closed:enter", "Closed:update"}));
    EXPECT_TRUE(animator->CurrentStateInfo(0).Matches("Closed"));
    EXPECT_TRUE(animator->CurrentStateInfo(0).Matches("Base Layer.Closed"));

    animator->SetBool(Animator::HashName("Open"), true);
    Frames(1, 0.1f);
    // The target is entered before either state updates, then the source updates ahead of it.
    // Closed has no exit yet because it is still fading out.
    EXPECT_EQ(Take(), (V{"Opened:enter", "Closed:update", "Opened:update"}));
    EXPECT_TRUE(animator->IsTransitioning(0));
    EXPECT_TRUE(animator->CurrentStateInfo(0).Matches("Closed"));  // the source until the end
    EXPECT_TRUE(animator->NextStateInfo(0).Matches("Opened"));
    Frames(1, 0.1f);
    EXPECT_TRUE(animator->IsTransitioning(0));
    // Drops the middle frame's callbacks so the next check sees the final frame alone.
    Take();
    Frames(1, 0.1f);  // 0.3 s > 0.25 s: the transition ends
    // The source still gets an update in the frame that ends the fade, and its exit comes last.
    EXPECT_EQ(Take(), (V{"Closed:update", "Opened:update", "Closed:exit"}));
    EXPECT_FALSE(animator->IsTransitioning(0));
    EXPECT_TRUE(animator->CurrentStateInfo(0).Matches("Opened"));
    Frames(1, 0.1f);
    EXPECT_EQ(Take(), V{"Opened:update"});
}

TEST_F(AnimatorTest, TriggersAreConsumedAndExitTimesWait) {
    Frames(1, 0.1f);
    animator->SetTrigger("Wave");
    EXPECT_TRUE(animator->GetBool("Open") == false);
    Frames(1, 0.1f);
    EXPECT_FALSE(animator->IsTransitioning(0));  // zero duration: done in the frame
    EXPECT_TRUE(animator->CurrentStateInfo(0).Matches("Waving"));
    Frames(3, 0.1f);
    EXPECT_TRUE(animator->CurrentStateInfo(0).Matches("Waving"));  // the trigger was used up
    // Three frames after the entry frame are at most 0.4 s into Waving; two more make at least 0.5
    // s, which opens the gate.
    Frames(2, 0.1f);  // past its 0.5 s length
    EXPECT_TRUE(animator->CurrentStateInfo(0).Matches("Closed"));

    animator->SetTrigger("Wave");
    // No frame runs between set and clear, so no transition sees the trigger.
    animator->ClearTrigger("Wave");
    Frames(1, 0.1f);
    EXPECT_TRUE(animator->CurrentStateInfo(0).Matches("Closed"));
}

TEST_F(AnimatorTest, RebindReturnsToDefaultsAndUnknownNamesWarn) {
    animator->SetBool("Open", true);
    animator->SetFloat("Speed", 2);
    // 0.5 s outlasts the 0.25 s fade, so Opened is the settled state.
    Frames(5, 0.1f);
    EXPECT_TRUE(animator->CurrentStateInfo(0).Matches("Opened"));
    Take();
    animator->Rebind();
    EXPECT_FALSE(animator->GetBool("Open"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.5f);
    EXPECT_TRUE(animator->CurrentStateInfo(0).Matches("Closed"));
    Frames(1, 0.1f);
    // The log was emptied before Rebind, so this also shows that Rebind drops Opened without
    // calling its exit.
    EXPECT_EQ(Take(), (V{"Closed:enter", "Closed:update"}));  // the default state is entered again

    animator->SetBool("IsDrilling", true);
    // The warning carries the hash, not the name.
    EXPECT_TRUE(log->Contains("Parameter 'Hash " + std::to_string(Animator::HashName("IsDrilling")) +
                              "' does not exist."));
    // Disabling an animator returns it to its defaults unless it is set to keep its state.
    animator->SetBool("Open", true);
    animator->SetEnabled(false);
    EXPECT_FALSE(animator->GetBool("Open"));
}

TEST(AnimatorGraph, BadControllersAreRejectedWithTheirPlace) {
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"layers": []})", "at least one layer"},
        {R"({"layers": [{"states": [{"name": "A"}], "defaultState": "B"}]})", "unknown state 'B'"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
             "conditions": [{"parameter": "X"}]}]}]})", "unknown parameter 'X'"},
        {R"({"layers": [{"states": [{"name": "A", "behaviours": [{"type": "Nope"}]}]}]})",
         "unknown state behaviour type 'Nope'"},
        {R"({"layers": [{"states": [{"name": "A", "behaviours": [{"type": "TestRecordingBehaviour",
             "fields": {"colour": 1}}]}]}]})", "colour"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]}]})",
         "needs a condition or an exit time"},
    };
    AssetStore store;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            AnimatorGraph::FromJson(Json::parse(c.json), "Bad", store);
            // Reached only if the loader throws nothing. An exception other than LoadError leaves
            // the loop, and the remaining cases don't run.
            ADD_FAILURE() << "accepted";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The name hash is CRC-32.
    EXPECT_EQ(static_cast<uint32_t>(Animator::HashName("123456789")), 0xCBF43926u);
}

}  // namespace
