/*
 * Tests how transforms turn, orbit, convert points and change parents, using scene objects made in
 * the engine that the EngineTest fixture supplies. Each test sets a pose or a parent link and then
 * reads back the derived world values, so a wrong rotation order or a stale parent shows up as a
 * wrong vector. The fixture's log is used as well, to see that a refused parent is reported.
 */
#include <gtest/gtest.h>

#include "support/EngineTest.h"

using namespace zelto;

namespace {

class TransformTest : public testsupport::EngineTest {};

// Compares component by component with a tolerance, since rotations leave small rounding errors
// that an exact comparison would reject.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTest, EulerAnglesApplyZThenXThenY) {
    auto* go = engine.CreateSceneObject("A");
    go->transform().SetLocalEulerAngles({90, 90, 0});
    // x 90 turns forward to down; y 90 then turns about world up: down stays down.
    ExpectNear(go->transform().forward(), {0, -1, 0});
    // right: x leaves it, y 90 turns it to back.
    ExpectNear(go->transform().right(), {0, 0, -1});
    go->transform().SetLocalEulerAngles({0, 90, 90});
    // z 90 turns right to up first; y 90 leaves up.
    ExpectNear(go->transform().right(), {0, 1, 0});
}

TEST_F(TransformTest, RotateAroundMovesAndTurns) {
    auto* go = engine.CreateSceneObject("A");
    go->transform().SetPosition({1, 0, 0});
    // A quarter turn about up carries (1, 0, 0) to (0, 0, -1). The object's own rotation turns by
    // the same angle, so forward goes from +z to +x.
    go->transform().OrbitAround({0, 0, 0}, Vector3::up(), 90);
    ExpectNear(go->transform().position(), {0, 0, -1});
    ExpectNear(go->transform().forward(), {1, 0, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValues) {
    auto* parent = engine.CreateSceneObject("P");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().localScale = {2, 2, 2};
    auto* child = engine.CreateSceneObject("C");
    child->transform().SetPosition({10, 0, 5});

    child->transform().SetParent(&parent->transform(), true);
    ExpectNear(child->transform().position(), {10, 0, 5});
    ExpectNear(child->transform().approxScale(), {1, 1, 1});
    ExpectNear(child->transform().forward(), {0, 0, 1});
    // The world offset from the parent is (0, 0, 5). Undoing the parent's y 90 gives (-5, 0, 0),
    // and dividing by its scale of 2 gives -2.5.
    ExpectNear(child->transform().localPosition, {-2.5f, 0, 0});

    // With false the local values stay and the world pose changes: the local -2.5 is now read
    // without a parent.
    child->transform().SetParent(nullptr, false);
    ExpectNear(child->transform().position(), {-2.5f, 0, 0});
    EXPECT_EQ(engine.activeScene().rootCount(), 2);
}

TEST_F(TransformTest, PointTransformsBothWaysAndCycleRefused) {
    auto* parent = engine.CreateSceneObject("P");
    parent->transform().SetPosition({1, 2, 3});
    parent->transform().SetLocalEulerAngles({30, 40, 50});
    auto* child = engine.CreateSceneObject("C", &parent->transform());
    Vector3 p{0.5f, -1, 2};
    ExpectNear(child->transform().PointToLocal(child->transform().PointToWorld(p)), p);
    // The child already hangs under the parent, so this link would close a loop. It is refused
    // with one logged error and the parent stays a root.
    parent->transform().SetParent(&child->transform());
    EXPECT_EQ(parent->transform().parent(), nullptr);
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
}

TEST_F(TransformTest, SiblingOrderAndInactiveParentOnReparent) {
    auto* p = engine.CreateSceneObject("P");
    auto* a = engine.CreateSceneObject("A", &p->transform());
    auto* b = engine.CreateSceneObject("B", &p->transform());
    a->transform().MoveToLast();
    EXPECT_EQ(p->transform().GetChild(0), &b->transform());
    EXPECT_EQ(a->transform().childIndex(), 1);
    auto* off = engine.CreateSceneObject("Off");
    off->SetActive(false);
    a->transform().SetParent(&off->transform());
    // The object was never switched off itself; the inactive parent alone makes it inactive in the
    // tree.
    EXPECT_FALSE(a->activeInTree());
}

}  // namespace
