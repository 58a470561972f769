/*
 * Holds a number within a range, shows it by moving the anchors of a fill bar and a knob, and lets
 * a left-button drag change it. Changes from code and from dragging both end in Set(), which
 * clamps, stores, redraws and then notifies. Drags travel as a fraction from 0 to 1 that is mapped
 * onto the range.
 */
#include "zelto/ui/Slider.h"

#include "zelto/TypeRegistry.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/ScreenRects.h"

namespace zelto {

float Slider::ClampValue(float v) const {
    // The limits may be given in reverse: a minimum of 10 and a maximum of 0 still clamp to 0
    // through 10.
    float lo = math::Min(mMin, mMax), hi = math::Max(mMin, mMax);
    v = math::Clamp(v, lo, hi);
    if (integersOnly) v = math::Round(v);
    return v;
}

// Rounded on reading too, since the stored value may be set as a field without passing through
// Set().
float Slider::value() const { return integersOnly ? math::Round(mValue) : mValue; }

void Slider::Set(float v, bool notify) {
    float n = ClampValue(v);
    // An unchanged value neither redraws nor notifies, so a listener that sets the same value
    // again does not loop.
    if (mValue == n) return;
    mValue = n;
    // Redrawn before the call, so listeners find the bar and knob already moved.
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(n);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueQuietly(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
    mMin = v;
    Set(mValue, true);
    // Needed even when Set() returns early: value 5 in 0 to 10 sits at 0.5, but at 0.25 once the
    // maximum is 20.
    UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
    mMax = v;
    Set(mValue, true);
    UpdateVisuals();
}

float Slider::fraction() const {
    // An empty range has no fraction, and dividing by its width would fail.
    if (math::NearlyEqual(mMin, mMax)) return 0;
    return math::FractionBetween(mMin, mMax, value());
}
void Slider::SetFraction(float v) { SetValue(math::Lerp(mMin, mMax, v)); }

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Fields can be loaded in any combination, so the value is brought into range here, without
    // notifying.
    mValue = ClampValue(mValue);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = fraction();
    bool reverse = direction == Direction::Leftward || direction == Direction::Downward;
    int axis = direction == Direction::Rightward || direction == Direction::Leftward ? 0 : 1;
    if (RectTransform* f = fillBar.get()) {
        Vector2 amin = Vector2::zero(), amax = Vector2::one();
        // The bar grows from the far end when reversed: at 0.3 it spans 0.7 to 1 instead of 0 to
        // 0.3.
        if (reverse) amin[axis] = 1 - n;
        else amax[axis] = n;
        f->SetLowerLeftAnchor(amin);
        f->SetUpperRightAnchor(amax);
    }
    if (RectTransform* h = knob.get()) {
        Vector2 amin = Vector2::zero(), amax = Vector2::one();
        // Both anchors meet at the value along the axis, while across it they still span the whole
        // container.
        amin[axis] = amax[axis] = reverse ? 1 - n : n;
        h->SetLowerLeftAnchor(amin);
        h->SetUpperRightAnchor(amax);
    }
}

void Slider::UpdateDrag(PointerState& e) {
    // Along the fill's container when there is one, else the slider's own rectangle.
    RectTransform* area = nullptr;
    // The container is measured because the bar's own rectangle changes with the value.
    if (RectTransform* f = fillBar.get()) area = dynamic_cast<RectTransform*>(f->parent());
    if (!area) area = dynamic_cast<RectTransform*>(&transform());
    if (!area) return;
    Vector2 local;
    if (!ScreenRects::ScreenToRectLocal(*area, e.position, e.pressCamera(), local))
        return;
    Rect r = area->rect();
    int axis = direction == Direction::Rightward || direction == Direction::Leftward ? 0 : 1;
    float size = axis == 0 ? r.width : r.height;
    if (size <= 0) return;
    // Local points are relative to the pivot, so the near edge is subtracted: in an area 200 wide
    // with a centred pivot, 50 gives (50 + 100) / 200 = 0.75, or 0.25 when reversed.
    float t = math::ClampToUnit((local[axis] - r.min()[axis]) / size);
    if (direction == Direction::Leftward || direction == Direction::Downward) t = 1 - t;
    SetFraction(t);
}

void Slider::OnPress(PointerState& e) {
    // Checked before the base handler, so a blocked slider is neither selected nor marked as
    // pressed.
    if (!IsActive() || !IsInteractable() || e.button != PointerState::ButtonSide::Left) return;
    Selectable::OnPress(e);
    // The value jumps to the pressed point at once, without waiting for a drag.
    UpdateDrag(e);
}

void Slider::OnDragMove(PointerState& e) {
    if (!IsActive() || !IsInteractable() || e.button != PointerState::ButtonSide::Left) return;
    UpdateDrag(e);
}

ZELTO_ENUM(Slider::Direction, "Slider.Direction",
           {{"Rightward", Slider::Direction::Rightward}, {"Leftward", Slider::Direction::Leftward},
            {"Upward", Slider::Direction::Upward}, {"Downward", Slider::Direction::Downward}});

ZELTO_COMPONENT(Slider, "Slider") {
    t.Base<Selectable>();
    t.Field("minValue", &Slider::mMin);
    t.Field("maxValue", &Slider::mMax);
    t.Field("value", &Slider::mValue);
    t.Field("integersOnly", &Slider::integersOnly);
    t.Field("direction", &Slider::direction);
    t.Field("fillBar", &Slider::fillBar);
    t.Field("knob", &Slider::knob);
    t.Field("onValueChanged", &Slider::onValueChanged);
    t.Operation("SetValue", &Slider::SetValue);
    t.Operation("SetValueQuietly", &Slider::SetValueQuietly);
}

}  // namespace zelto
