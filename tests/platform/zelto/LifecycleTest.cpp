#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineTest.h"

using namespace zelto;

namespace {

std::vector<std::string>* gRecord = nullptr;

// Records every callback it receives as "name:step".
class Recorder : public Behaviour {
public:
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override {
        Note("update");
        if (onUpdate) onUpdate(*this);
    }
    void OnLateUpdate() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnAppPause(bool p) override { Note(p ? "pause" : "resume"); }
    std::function<void(Recorder&)> onUpdate;

private:
    void Note(const char* step) {
        if (gRecord) gRecord->push_back(gameObject().name() + ":" + step);
    }
};

class Inert : public Behaviour {};

class LifecycleTest : public testsupport::EngineTest {
protected:
    LifecycleTest() { gRecord = &calls; }
    ~LifecycleTest() override { gRecord = nullptr; }
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;
};

using V = std::vector<std::string>;

TEST_F(LifecycleTest, AddedComponentCreatesAndEnablesAtOnceAndStartsBeforeItsFirstUpdate) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    EXPECT_EQ(Take(), (V{"A:create", "A:enable"}));
    Frames(1);
    EXPECT_EQ(Take(), (V{"A:start", "A:update", "A:late"}));
    Frames(1);
    EXPECT_EQ(Take(), (V{"A:update", "A:late"}));
}

TEST_F(LifecycleTest, ParentActivationReachesChildrenAndInactiveObjectsWaitForIt) {
    auto* parent = GameObject::Create("P");
    parent->SetActive(false);
    auto* child = GameObject::Create("C", &parent->transform());
    child->AddComponent<Recorder>();
    parent->AddComponent<Recorder>();
    Frames(2);
    EXPECT_TRUE(Take().empty()) << "an inactive object runs no step, not even creation";
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);
    EXPECT_EQ(Take(), (V{"P:create", "P:enable", "C:create", "C:enable"}));
    Frames(1);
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
    auto* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    Take();
    r->SetEnabled(false);
    EXPECT_EQ(Take(), (V{"A:disable"}));
    Frames(2);
    EXPECT_TRUE(Take().empty()) << "no start while disabled";
    r->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Take(), (V{"A:enable", "A:start", "A:update", "A:late"}));
}

TEST_F(LifecycleTest, ObjectDestroyedDuringUpdateGoesAtTheEndOfTheFrame) {
    auto* victim = GameObject::Create("V");
    victim->AddComponent<Recorder>();
    auto* killer = GameObject::Create("K");
    auto* k = killer->AddComponent<Inert>();
    Ref<GameObject> ref(victim);
    Ref<Recorder> compRef(victim->GetComponent<Recorder>());
    Frames(1);
    Take();

    struct Killer : Behaviour {
        GameObject* target = nullptr;
        bool seenAfter = false;
        void OnUpdate() override {
            if (target) {
                Destroy(target);
                seenAfter = ObjectDB::Get(target->handle()) != nullptr;
                target = nullptr;
            }
        }
    };
    auto* kill = killer->AddComponent<Killer>();
    (void)k;
    Frames(1);  // the killer starts
    kill->target = victim;
    Frames(1);
    EXPECT_TRUE(kill->seenAfter) << "still there for the rest of the frame";
    auto c = Take();
    // The victim's late step still ran in that frame, then it was disabled and destroyed.
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[c.size() - 2], "V:disable");
    EXPECT_EQ(c.back(), "V:destroy");
    EXPECT_FALSE(ref);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsInTheNextFrame) {
    auto* maker = GameObject::Create("M");
    auto* r = maker->AddComponent<Recorder>();
    Frames(1);
    Take();
    r->onUpdate = [](Recorder& self) {
        GameObject::Create("N")->AddComponent<Recorder>();
        self.onUpdate = nullptr;
    };
    Frames(1);
    EXPECT_EQ(Take(), (V{"M:update", "N:create", "N:enable", "M:late"}));
    Frames(1);
    EXPECT_EQ(Take(), (V{"N:start", "M:update", "N:update", "M:late", "N:late"}));
}

TEST_F(LifecycleTest, OnlyComponentsThatOverrideTheStepAreInItsList) {
    auto* go = GameObject::Create("A");
    for (int i = 0; i < 10; ++i) go->AddComponent<Inert>();
    go->AddComponent<Recorder>();
    Frames(1);
    EXPECT_EQ(engine.updateCount(), 1u);
    EXPECT_EQ(engine.lateUpdateCount(), 1u);
    go->SetActive(false);
    EXPECT_EQ(engine.updateCount(), 0u);
}

TEST_F(LifecycleTest, DestroyImmediateAndDelayedDestroy) {
    auto* a = GameObject::Create("A");
    a->AddComponent<Recorder>();
    auto* child = GameObject::Create("C", &a->transform());
    child->AddComponent<Recorder>();
    Take();
    engine.DestroyImmediate(a);
    EXPECT_EQ(Take(), (V{"A:disable", "C:disable", "A:destroy", "C:destroy"}));
    EXPECT_EQ(engine.activeScene().rootCount(), 0);

    auto* b = GameObject::Create("B");
    Ref<GameObject> rb(b);
    engine.Destroy(b, 0.5f);
    Advance(0.4);
    EXPECT_TRUE(rb);
    Advance(0.2);
    EXPECT_FALSE(rb);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    auto* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    Take();
    engine.Destroy(r);
    EXPECT_TRUE(ref);
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(Take(), (V{"A:start", "A:update", "A:late", "A:disable", "A:destroy"}));
}

TEST_F(LifecycleTest, PauseReachesLiveComponents) {
    auto* a = GameObject::Create("A");
    a->AddComponent<Recorder>();
    auto* b = GameObject::Create("B");
    b->AddComponent<Recorder>();
    b->SetActive(false);
    Take();
    engine.SetPaused(true);
    engine.SetPaused(false);
    EXPECT_EQ(Take(), (V{"A:pause", "A:resume"}));
}

TEST_F(LifecycleTest, SearchesGoDepthFirstObjectFirstAndSkipInactiveUnlessAsked) {
    auto* root = GameObject::Create("Root");
    auto* a = GameObject::Create("A", &root->transform());
    auto* a1 = GameObject::Create("A1", &a->transform());
    auto* b = GameObject::Create("B", &root->transform());
    auto* ra1 = a1->AddComponent<Inert>();
    auto* rb = b->AddComponent<Inert>();
    EXPECT_EQ(root->GetComponentInChildren<Inert>(), ra1) << "A's subtree comes before B";
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Inert>(), rb);
    EXPECT_EQ(root->GetComponentInChildren<Inert>(true), ra1);
    EXPECT_EQ(engine.FindObjectOfType<Inert>(), rb);
    EXPECT_EQ(engine.FindObjectsOfType<Inert>(true).size(), 2u);
    EXPECT_EQ(a1->GetComponentInParent<Transform>(true), &a1->transform());
    EXPECT_EQ(engine.activeScene().Find("Root/A/A1"), a1);
    EXPECT_EQ(root->transform().Find("B"), &b->transform());
    EXPECT_EQ(engine.activeScene().Find("Root/X"), nullptr);
}

TEST_F(LifecycleTest, HeldRootRunsNoStepUntilReleased) {
    auto* go = engine.CreateGameObject("H");
    go->SetHeld(true);
    go->AddComponent<Recorder>();
    EXPECT_TRUE(Take().empty());
    go->SetHeld(false);
    EXPECT_EQ(Take(), (V{"H:create", "H:enable"}));
}

TEST_F(LifecycleTest, CreationStepOfAParentSeesItsChildrenActive) {
    struct Finder : Behaviour {
        Inert* found = nullptr;
        void OnCreate() override { found = GetComponentInChildren<Inert>(); }
    };
    auto* root = engine.CreateGameObject("Root");
    root->SetHeld(true);
    auto* finder = root->AddComponent<Finder>();
    GameObject::Create("Child", &root->transform())->AddComponent<Inert>();
    root->SetHeld(false);
    EXPECT_NE(finder->found, nullptr);
}

}  // namespace
