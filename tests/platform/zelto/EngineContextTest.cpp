// Engines share nothing: each has its own object table, so references of one
// never resolve in another, and handles of every kind follow one rule.

#include <gtest/gtest.h>

#include "framework/AppStatics.h"
#include "zelto/Engine.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"

using namespace zelto;

namespace {

struct Marker : SwitchableComponent {
    int updates = 0;
    void OnUpdate() override { ++updates; }
};

TEST(EngineContextTest, ReferencesResolveOnlyInTheirOwnEnginesTable) {
    Engine a, b;
    SceneObject* inA = a.CreateSceneObject("A");
    SceneObject* inB = b.CreateSceneObject("B");
    ASSERT_EQ(inA->handle(), inB->handle()) << "both engines hand out the same first slot";
    Ref<SceneObject> refA(inA), refB(inB);
    EXPECT_EQ(refA.get(), inA);
    EXPECT_EQ(refB.get(), inB);
    EXPECT_EQ(a.objectTable().Get(inB->handle()), inA) << "a handle alone says nothing about its engine";

    a.DestroyNow(inA);
    EXPECT_EQ(refA.get(), nullptr);
    EXPECT_EQ(refB.get(), inB) << "destroying in one engine leaves the other's object alone";
    EXPECT_EQ(b.objectTable().LiveCount(), 2u) << "the object and its transform";
}

TEST(EngineContextTest, ARebuiltReferenceChecksTheTypeItResolvesTo) {
    Engine engine;
    SceneObject* object = engine.CreateSceneObject("Object");
    auto* marker = object->Attach<Marker>();
    ObjectTable* table = &engine.objectTable();

    EXPECT_EQ(Ref<SceneObject>::FromHandle(table, object->handle()).get(), object);
    EXPECT_EQ(Ref<Marker>::FromHandle(table, marker->handle()).get(), marker);
    EXPECT_EQ(Ref<Component>::FromHandle(table, marker->handle()).get(), marker) << "a base type is fine";
    EXPECT_FALSE(Ref<Marker>::FromHandle(table, object->handle())) << "a scene object is not a Marker";
    EXPECT_FALSE(Ref<Transform>::FromHandle(table, marker->handle())) << "a Marker is not a Transform";
    EXPECT_FALSE(Ref<Marker>::FromHandle(nullptr, marker->handle())) << "no table, no object";

    Ref<Marker> rebuilt = Ref<Marker>::FromHandle(table, marker->handle());
    engine.DestroyNow(object);
    EXPECT_FALSE(rebuilt);
}

TEST(EngineContextTest, EveryHandleKindIsNoneWhenDefaultMade) {
    EXPECT_FALSE(Handle{});
    EXPECT_FALSE(RoutineHandle{});
    EXPECT_FALSE((Handle{0, 7})) << "index 0 is none whatever its generation";
    EXPECT_FALSE((RoutineHandle{0, 7}));
    EXPECT_TRUE((Handle{1, 1}));
    EXPECT_TRUE((RoutineHandle{1, 1}));
}

TEST(EngineContextTest, TwoEnginesSteppedAlternatelyKeepTheirObjectsStepsAndStatics) {
    Engine a, b;
    auto* markerA = a.CreateSceneObject("Only in A")->Attach<Marker>();
    auto* markerB = b.CreateSceneObject("Only in B")->Attach<Marker>();
    b.CreateSceneObject("Also in B")->Attach<Marker>();
    AppStatics::Of(a).sceneToLoad = "3-A";
    AppStatics::Of(b).sceneToLoad = "3-B";

    for (int i = 0; i < 5; ++i) {
        a.Step(1.0f / 60);
        if (i % 2 == 0) b.Step(1.0f / 30);
    }
    EXPECT_EQ(markerA->updates, 5);
    EXPECT_EQ(markerB->updates, 3);
    EXPECT_EQ(a.FindAll<Marker>().size(), 1u);
    EXPECT_EQ(b.FindAll<Marker>().size(), 2u);
    EXPECT_EQ(a.time().frameCount(), 5);
    EXPECT_EQ(b.time().frameCount(), 3);
    EXPECT_EQ(AppStatics::Of(a).sceneToLoad, "3-A");
    EXPECT_EQ(AppStatics::Of(b).sceneToLoad, "3-B");
    AppStatics::Of(a).Reset();
    EXPECT_EQ(AppStatics::Of(a).sceneToLoad, "");
    EXPECT_EQ(AppStatics::Of(b).sceneToLoad, "3-B") << "a reset is per engine";
}

}  // namespace
