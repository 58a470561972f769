/*
 * Walks a rectangle's children in order with a running cursor and pins each one to the parent's
 * top centre or left middle at that distance. Nothing is kept between calls: every pass starts
 * again from the padding and reads the current sizes, so a resized, added or hidden child shifts
 * those after it on the next pass.
 */
#include "zelto/ui/StackLayout.h"

#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/RectTransform.h"

namespace zelto {

void StackLayout::Arrange() {
    Transform& self = transform();
    float at = padding;
    for (int i = 0; i < self.childCount(); ++i) {
        auto* child = dynamic_cast<RectTransform*>(self.GetChild(i));
        // Inactive children and those without a RectTransform take no space and add no spacing.
        if (!child || !child->sceneObject().selfActive()) continue;
        const Rect r = child->rect();
        if (direction == Direction::Down) {
            // Top edge at `at` below the parent's top, centred across.
            if (child->lowerLeftAnchor() != Vector2{0.5f, 1} || child->upperRightAnchor() != Vector2{0.5f, 1}) {
                child->SetLowerLeftAnchor({0.5f, 1});
                child->SetUpperRightAnchor({0.5f, 1});
            }
            if (child->pivot() != Vector2{0.5f, 1}) child->SetPivot({0.5f, 1});
            // Offsets run downward as negative y. With padding 0, spacing 10 and heights 30 and
            // 20, the children sit at 0 and -40.
            const Vector2 want{0, -at};
            if (child->pivotOffset() != want) child->SetPivotOffset(want);
            at += r.height + spacing;
        } else {
            if (child->lowerLeftAnchor() != Vector2{0, 0.5f} || child->upperRightAnchor() != Vector2{0, 0.5f}) {
                child->SetLowerLeftAnchor({0, 0.5f});
                child->SetUpperRightAnchor({0, 0.5f});
            }
            if (child->pivot() != Vector2{0, 0.5f}) child->SetPivot({0, 0.5f});
            const Vector2 want{at, 0};
            if (child->pivotOffset() != want) child->SetPivotOffset(want);
            at += r.width + spacing;
        }
    }
}

ZELTO_ENUM(StackLayout::Direction, "StackLayout.Direction",
           {{"Down", StackLayout::Direction::Down}, {"Across", StackLayout::Direction::Across}});

ZELTO_COMPONENT(StackLayout, "StackLayout") {
    t.Field("direction", &StackLayout::direction);
    t.Field("spacing", &StackLayout::spacing);
    t.Field("padding", &StackLayout::padding);
    t.Operation("Arrange", &StackLayout::Arrange);
}

}  // namespace zelto
