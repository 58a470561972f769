/*
 * Casts rays at box and sphere colliders and checks which are hit, in what order and where. Each
 * test places its objects in a new engine and casts at once, without stepping a frame, so queries
 * must see the current transforms, sizes and enabled states. Raycast gives the nearest hit, while
 * FindHits gives them all sorted by distance.
 */
#include <gtest/gtest.h>

#include "support/EngineTest.h"
#include "zelto/physics/Collider.h"
#include "zelto/physics/Physics.h"

using namespace zelto;

namespace {

class PhysicsTest : public testsupport::EngineTest {
protected:
    BoxShape* Box(const char* name, Vector3 position, Vector3 size) {
        auto* go = engine.CreateSceneObject(name);
        go->transform().localPosition = position;
        auto* box = go->Attach<BoxShape>();
        box->size = size;
        return box;
    }
};

TEST_F(PhysicsTest, NearestHitComesFirstWithItsPointAndObject) {
    Box("Far", {0, 0, 10}, {2, 2, 2});
    Box("Near", {0, 0, 5}, {2, 2, 2});
    auto* sphereGo = engine.CreateSceneObject("Ball");
    sphereGo->transform().localPosition = {0, 0, 20};
    sphereGo->Attach<SphereShape>()->radius = 1;
    // Spans x from 4.5 to 5.5, so the ray along x = 0 passes it by.
    Box("Aside", {5, 0, 5}, {1, 1, 1});

    Ray ray({0, 0, 0}, {0, 0, 1});
    RayHit hit;
    ASSERT_TRUE(Physics::Raycast(engine, ray, hit));
    EXPECT_EQ(hit.sceneObject()->name(), "Near");
    EXPECT_EQ(hit.point, (Vector3{0, 0, 4}));
    EXPECT_FLOAT_EQ(hit.distance, 4);
    EXPECT_EQ(hit.normal, (Vector3{0, 0, -1}));

    auto all = Physics::FindHits(engine, ray);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].sceneObject()->name(), "Near");
    EXPECT_EQ(all[1].sceneObject()->name(), "Far");
    EXPECT_EQ(all[2].sceneObject()->name(), "Ball");
    // The ball's centre is at 20 and its radius is 1, so the ray enters at 19.
    EXPECT_FLOAT_EQ(all[2].distance, 19);

    // Near is entered at 4 and Far at 9, so a reach of 8.5 takes in just the first.
    EXPECT_EQ(Physics::FindHits(engine, ray, 8.5f).size(), 1u);  // within the distance only
    EXPECT_FALSE(Physics::Raycast(engine, Ray({0, 0, 5}, {0, 0, 1}), 3.0f));  // starts inside Near; Far is beyond 3
}

TEST_F(PhysicsTest, DisabledInactiveAndIgnoredCollidersAreNotHit) {
    auto* near = Box("Near", {0, 0, 5}, {2, 2, 2});
    auto* far = Box("Far", {0, 0, 10}, {2, 2, 2});
    Ray ray({0, 0, 0}, {0, 0, 1});
    near->SetEnabled(false);
    RayHit hit;
    ASSERT_TRUE(Physics::Raycast(engine, ray, hit));
    EXPECT_EQ(hit.collider, far);
    far->sceneObject().layer = 2;  // "Ignore Raycast"
    EXPECT_FALSE(Physics::Raycast(engine, ray));
    // Far stays on the ignored layer from here on, so Near alone decides the last cast: enabled,
    // but on an inactive object.
    near->SetEnabled(true);
    near->sceneObject().SetActive(false);
    EXPECT_FALSE(Physics::Raycast(engine, ray));
}

TEST_F(PhysicsTest, FlatScaledAndRotatedBoxes) {
    // A flat floor, as placement code makes one: size 0 on y is still hit from above.
    auto* floor = Box("Floor", {0, -1, 0}, {100, 0, 100});
    RayHit hit;
    ASSERT_TRUE(Physics::Raycast(engine, Ray({3, 5, 4}, {0, -1, 0}), hit));
    EXPECT_EQ(hit.collider, floor);
    EXPECT_EQ(hit.point, (Vector3{3, -1, 4}));
    EXPECT_EQ(hit.normal, (Vector3{0, 1, 0}));
    // The floor ends at x = 50, half its size of 100.
    EXPECT_FALSE(Physics::Raycast(engine, Ray({60, 5, 0}, {0, -1, 0})));

    auto* turned = Box("Turned", {0, 10, 0}, {1, 1, 1});
    turned->transform().localScale = {4, 1, 1};
    turned->transform().localRotation = Quaternion::Euler(0, 90, 0);  // long along z now
    // The centre is scaled and turned with the object: 0.25 x 4 = 1 unit, and the turn takes +x to
    // -z. The box then covers z from -3 to 1, so the ray at -1.5 meets it and the one at 2.5 does
    // not.
    turned->center = {0.25f, 0, 0};
    ASSERT_TRUE(Physics::Raycast(engine, Ray({0, 20, -1.5f}, {0, -1, 0}), hit));
    EXPECT_EQ(hit.collider, turned);
    // The top is at 10.5 and the ray starts at 20.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    // This ray goes on to the floor below, so a hit alone is no failure; it must not be the turned
    // box.
    EXPECT_FALSE(Physics::Raycast(engine, Ray({0, 20, 2.5f}, {0, -1, 0}), hit) && hit.collider == turned);
}

}  // namespace
