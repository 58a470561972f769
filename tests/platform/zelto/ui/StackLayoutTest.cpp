/*
 * Checks where a StackLayout puts its children, first down and then across. Children are placed
 * either in a frame's late step or at once by a direct call to Arrange, and inactive ones take no
 * room.
 */
#include <gtest/gtest.h>

#include "support/EngineTest.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/StackLayout.h"

using namespace zelto;

namespace {

class StackLayoutTest : public testsupport::EngineTest {
protected:
    RectTransform* Rect(const char* name, Transform* parent, Vector2 size) {
        // The RectTransform goes in at creation, which is what makes the cast below valid.
        auto* go = engine.CreateSceneObject(name, parent, std::make_unique<RectTransform>());
        auto* rt = static_cast<RectTransform*>(&go->transform());
        rt->SetExtraSize(size);
        return rt;
    }
};

TEST_F(StackLayoutTest, ChildrenAddedAtRunTimeStackDownSkippingInactiveOnes) {
    RectTransform* panel = Rect("Panel", nullptr, {300, 600});
    auto* layout = panel->sceneObject().Attach<StackLayout>();
    layout->spacing = 10;
    layout->padding = 5;
    Frames(1);
    RectTransform* a = Rect("A", panel, {200, 50});
    RectTransform* hidden = Rect("Hidden", panel, {200, 70});
    hidden->sceneObject().SetActive(false);
    RectTransform* b = Rect("B", panel, {200, 80});
    Frames(1);  // placed in the late step of the frame they came in
    // Top edges (the pivots) at 5 and 5 + 50 + 10 below the panel's top, 300 above its centre.
    EXPECT_FLOAT_EQ(a->localPosition.y, 300 - 5);
    EXPECT_FLOAT_EQ(b->localPosition.y, 300 - 65);
    EXPECT_FLOAT_EQ(a->localPosition.x, 0);

    hidden->sceneObject().SetActive(true);
    layout->Arrange();
    EXPECT_FLOAT_EQ(hidden->localPosition.y, 300 - 65);
    // Hidden now takes part: 5 + 50 + 10 + 70 + 10 = 145.
    EXPECT_FLOAT_EQ(b->localPosition.y, 300 - 145);

    layout->direction = StackLayout::Direction::Across;
    layout->Arrange();
    EXPECT_FLOAT_EQ(a->localPosition.x, -150 + 5);  // left edges
    // Widths count now: 5 + 200 + 10 = 215 from the panel's left edge at -150.
    EXPECT_FLOAT_EQ(hidden->localPosition.x, -150 + 215);
}

}  // namespace
