/*
 * Checks what Duplicate makes of scene objects, single components and templates. Linker, a
 * component registered for these tests, holds references and an event whose targets can lie inside
 * or outside the copied tree, and it reports its lifecycle steps to a list the fixture owns. The
 * tests build a small tree, copy it, and then compare the copy's references, placement and steps
 * with the original's. The fixture must set the shared list pointer before any Linker is made and
 * clear it before the list goes away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "zelto/Duplicate.h"
#include "zelto/SceneLoader.h"

using namespace zelto;

namespace clonetest {

// Points to the running fixture's list and owns nothing. It is global because components are made
// by the engine, which has no way to pass them the list.
std::vector<std::string>* gSteps = nullptr;

class Linker : public SwitchableComponent {
public:
    // These three cover references to an object, to a component and to a transform, each of which
    // has to be mapped to its counterpart in the copy.
    Ref<SceneObject> other;
    Ref<Linker> peer;
    Ref<Transform> place;
    Event<> onFire;
    int fired = 0;
    void Fire() { ++fired; }
    // Shows which object an event call passed as its argument, as the tests compare it with both
    // the original and the copy.
    SceneObject* received = nullptr;
    void Receive(SceneObject* go) { received = go; }

    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }

private:
    // The object's name is read at the time of the step, so a copy's entries carry "(Clone)" and
    // can be told from the original's. With no list set, the step is dropped.
    void Note(const char* step) {
        if (gSteps) gSteps->push_back(sceneObject().name() + ":" + step);
    }
};

// Has no registration below, so Duplicate does not know how to make one.
class Unregistered : public Component {};

}  // namespace clonetest

using clonetest::Linker;

// The name given here is the type name that the JSON texts use, and the operations are what their
// event entries can call. The fields fired and received are not listed.
ZELTO_COMPONENT(Linker, "CloneLinker") {
    t.Field("other", &Linker::other);
    t.Field("peer", &Linker::peer);
    t.Field("place", &Linker::place);
    t.Field("onFire", &Linker::onFire);
    t.Operation("Fire", &Linker::Fire);
    t.Operation("Receive", &Linker::Receive);
}

namespace {

class DuplicateTest : public testsupport::EngineTest {
protected:
    DuplicateTest() { clonetest::gSteps = &steps; }
    // This body runs before steps is destroyed, so a Linker that lives longer than the list finds
    // null and not a dangling pointer.
    ~DuplicateTest() override { clonetest::gSteps = nullptr; }
    std::vector<std::string> steps;
};

// The root points down to the child, and the child points up to the root and out of the tree, so
// one copy covers every direction.
TEST_F(DuplicateTest, RemapsReferencesInsideTheTreeAndKeepsThoseOutside) {
    auto* outside = engine.CreateSceneObject("Outside");
    auto* outsideLinker = outside->Attach<Linker>();
    auto* root = engine.CreateSceneObject("Root");
    auto* child = engine.CreateSceneObject("Child", &root->transform());
    auto* rootLinker = root->Attach<Linker>();
    auto* childLinker = child->Attach<Linker>();
    rootLinker->other = child;
    rootLinker->peer = childLinker;
    rootLinker->place = &child->transform();
    // The function works on the object it is given and captures nothing. Had it captured
    // childLinker, the copied event would still fire the original whatever target it was given.
    rootLinker->onFire.AddPersistentCall({childLinker, [](Object& o) { static_cast<Linker&>(o).Fire(); }});
    childLinker->other = outside;
    childLinker->peer = outsideLinker;
    childLinker->place = &root->transform();

    SceneObject* copy = Duplicate(*root);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->transform().childCount(), 1);
    SceneObject* copyChild = &copy->transform().GetChild(0)->sceneObject();
    auto* copyLinker = copy->FindComponent<Linker>();
    auto* copyChildLinker = copyChild->FindComponent<Linker>();
    ASSERT_TRUE(copyLinker && copyChildLinker);

    EXPECT_EQ(copyLinker->other.get(), copyChild);
    EXPECT_EQ(copyLinker->peer.get(), copyChildLinker);
    EXPECT_EQ(copyLinker->place.get(), &copyChild->transform());
    EXPECT_EQ(copyChildLinker->place.get(), &copy->transform()) << "a reference up to the copied root is inside too";
    EXPECT_EQ(copyChildLinker->other.get(), outside) << "references outside the tree stay";
    EXPECT_EQ(copyChildLinker->peer.get(), outsideLinker);

    // Fires only the copy's event, so the count shows which child it reached: 1 on the copied
    // child and 0 on the original.
    copyLinker->onFire.Invoke();
    EXPECT_EQ(copyChildLinker->fired, 1) << "an event's bound target inside the tree is remapped";
    EXPECT_EQ(childLinker->fired, 0);
    EXPECT_EQ(rootLinker->other.get(), child) << "the original is untouched";
}

TEST_F(DuplicateTest, FixedObjectArgumentOfABoundCallFollowsTheClone) {
    // The marker is both the target of the call and its fixed argument, so the two have to be
    // mapped separately.
    auto doc = SceneDocument::Parse(R"({"objects": [{"name": "Marker", "id": "marker",
        "components": [{"type": "CloneLinker", "fields": {"onFire": [
            {"target": "marker", "component": "CloneLinker", "method": "Receive", "arg": {"ref": "marker"}}]}}]}]})",
                                    "marker.json");
    auto roots = doc->Build(engine);
    ASSERT_EQ(roots.size(), 1u);
    roots[0]->SetHeld(false);
    SceneObject* copy = Duplicate(*roots[0]);
    copy->FindComponent<Linker>()->onFire.Invoke();
    // If only the target were mapped, the copy would be called but would receive the original.
    EXPECT_EQ(copy->FindComponent<Linker>()->received, copy) << "the clone passes itself, not the original";
    roots[0]->FindComponent<Linker>()->onFire.Invoke();
    EXPECT_EQ(roots[0]->FindComponent<Linker>()->received, roots[0]);
}

TEST_F(DuplicateTest, CopyCreatesAndEnablesAtOnceAndStartsBeforeItsFirstUpdate) {
    auto* original = engine.CreateSceneObject("A");
    original->Attach<Linker>();
    auto* hidden = engine.CreateSceneObject("Hidden", &original->transform());
    // Made inactive before the component is attached, so neither this Linker nor its copy reports
    // any step.
    hidden->SetActive(false);
    hidden->Attach<Linker>();
    // Lets the original start now, so that the only start seen after the copy is the copy's own.
    Frames(1);
    steps.clear();

    SceneObject* copy = Duplicate(*original);
    // The list is complete at this point: creating and enabling happen inside Duplicate, while the
    // start waits for the next frame.
    EXPECT_EQ(steps, (std::vector<std::string>{"A(Clone):create", "A(Clone):enable"}));
    EXPECT_FALSE(copy->transform().GetChild(0)->sceneObject().selfActive()) << "the active flags are copied";
    steps.clear();
    Frames(1);
    // The copy's start comes ahead of both updates, and the original updates before its copy.
    EXPECT_EQ(steps, (std::vector<std::string>{"A(Clone):start", "A:update", "A(Clone):update"}));
}

TEST_F(DuplicateTest, PlacesTheCopyByWorldValuesAtTheRootAndByLocalValuesUnderAParent) {
    auto* holder = engine.CreateSceneObject("Holder");
    holder->transform().localPosition = {10, 0, 0};
    holder->transform().localScale = {2, 2, 2};
    auto* original = engine.CreateSceneObject("Thing", &holder->transform());
    original->transform().localPosition = {1, 0, 0};
    original->transform().localRotation = Quaternion::Euler(0, 45, 0);

    // With no parent given, the copy leaves the holder but must stay where it was seen: 10 + 2 * 1
    // = 12 along x, with the holder's scale of 2 taken over.
    SceneObject* atRoot = Duplicate(*original);
    EXPECT_EQ(atRoot->transform().parent(), nullptr);
    EXPECT_EQ(atRoot->transform().position(), (Vector3{12, 0, 0}));
    EXPECT_EQ(atRoot->transform().approxScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(atRoot->transform().rotation(), Quaternion::Euler(0, 45, 0));

    auto* other = engine.CreateSceneObject("Other");
    // With a parent given, the local values are kept as they are, so x stays 1 and the holder's
    // offset and scale play no part.
    SceneObject* under = Duplicate(*original, &other->transform());
    EXPECT_EQ(under->transform().parent(), &other->transform());
    EXPECT_EQ(under->transform().localPosition, (Vector3{1, 0, 0}));
    EXPECT_EQ(under->scene(), &engine.activeScene());

    // An explicit position replaces the original's, and as the copy is checked by its world
    // position, the holder has no effect on it.
    SceneObject* placed = Duplicate(*original, Vector3{0, 3, 0}, Quaternion::identity());
    EXPECT_EQ(placed->transform().position(), (Vector3{0, 3, 0}));
}

// Ids in the text are looked up within each copy, so two copies of one template must not point at
// each other's objects.
TEST_F(DuplicateTest, TemplateCopiesAreIndependentAndRemapTheirOwnReferences) {
    auto tmpl = Template::FromText(R"({"objects": [{"name": "Button", "id": "b",
        "components": [{"type": "CloneLinker", "fields": {"other": "label", "place": "b"}}],
        "children": [{"name": "Label", "id": "label"}]}]})",
                                   "Button");
    SceneObject* a = Duplicate(engine, tmpl);
    // Placing the second copy under the first makes a mix-up visible, because the first tree now
    // holds two objects named Label.
    SceneObject* b = Duplicate(engine, *tmpl, &a->transform());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "Button(Clone)");
    EXPECT_EQ(b->transform().parent(), &a->transform());
    // The label is still child 0, since the second copy was added to this object after it.
    EXPECT_EQ(a->FindComponent<Linker>()->other.get(), &a->transform().GetChild(0)->sceneObject());
    EXPECT_EQ(b->FindComponent<Linker>()->other.get(), &b->transform().Find("Label")->sceneObject());
    // The text names an object where the field wants a transform, so the reference resolves to
    // that object's transform.
    EXPECT_EQ(b->FindComponent<Linker>()->place.get(), &b->transform());
    EXPECT_TRUE(a->FindComponent<Linker>()->created());
}

TEST_F(DuplicateTest, TemplateWithABadValueLogsAndGivesNone) {
    auto tmpl = Template::FromText(
        R"({"objects": [{"name": "Broken", "components": [{"type": "CloneLinker", "fields": {"other": "nobody"}}]}]})",
        "Broken");
    // Taken before the attempt, so the check afterwards shows that objects made before the bad
    // value was found are removed again.
    const size_t live = engine.objectTable().LiveCount();
    EXPECT_EQ(Duplicate(engine, tmpl), nullptr);
    EXPECT_EQ(engine.objectTable().LiveCount(), live);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Duplicate: template 'Broken' failed: Broken: Broken: CloneLinker.other: unknown reference 'nobody'"))
        << testing::PrintToString(log->Texts());
    // A null template is answered with null too, not with a crash.
    EXPECT_EQ(Duplicate(engine, std::shared_ptr<Template>{}), nullptr);
}

// Copying a component copies the whole object it sits on and returns the component at the same
// place in the copy.
TEST_F(DuplicateTest, ComponentFormReturnsTheCopysCounterpartAndUnregisteredTypesAreLeftOutWithAWarning) {
    auto* original = engine.CreateSceneObject("Pair");
    original->Attach<Linker>();
    // A second component of the same type means that looking it up by type alone would give the
    // wrong one.
    auto* second = original->Attach<Linker>();
    second->SetEnabled(false);
    original->Attach<clonetest::Unregistered>();

    Linker* copy = Duplicate(*second);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, second);
    // Index 1 is the place of the original's second Linker, so the order of components has to
    // survive the copy.
    EXPECT_EQ(copy, copy->sceneObject().FindComponents<Linker>()[1]);
    EXPECT_FALSE(copy->enabled()) << "the enabled flag is copied";
    EXPECT_EQ(copy->sceneObject().FindComponent<clonetest::Unregistered>(), nullptr);
    // The one warning is for the unregistered component; the two Linkers are copied without any.
    EXPECT_EQ(log->Count(LogLevel::Warning), 1u);
}

}  // namespace
