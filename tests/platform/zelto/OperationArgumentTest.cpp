#include <gtest/gtest.h>

#include "support/EngineTest.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"

using namespace zelto;

namespace {

// Takes a transform, as a destination picker's operation does.
class TransformTaker : public Component {
public:
    void Take(Transform* t) { taken = t; }
    Transform* taken = nullptr;
};

}  // namespace

ZELTO_COMPONENT(TransformTaker, "OperationArgumentTest.TransformTaker") {
    t.Operation("Take", &TransformTaker::Take);
}

namespace {

class OperationArgumentTest : public testsupport::EngineTest {};

// A scene file names objects by id: given for a component argument, an object passes its component of that type.
TEST_F(OperationArgumentTest, ObjectGivenForAComponentPassesItsComponent) {
    auto* taker = engine.CreateSceneObject("Taker")->Attach<TransformTaker>();
    auto* target = engine.CreateSceneObject("Target");
    const OperationInfo* op = TypeInfoOf<TransformTaker>().FindOperation("Take");
    ASSERT_TRUE(op);
    op->invoke(*taker, OpArg(Ref<Object>(target)));
    EXPECT_EQ(taker->taken, &target->transform());
    op->invoke(*taker, OpArg(Ref<Object>(&target->transform())));  // the component itself still passes
    EXPECT_EQ(taker->taken, &target->transform());
    op->invoke(*taker, OpArg(Ref<Object>(taker)));  // a component of another type passes none
    EXPECT_EQ(taker->taken, nullptr);
}

}  // namespace
