#include "zelto/ui/Slider.h"

#include "zelto/TypeRegistry.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/RectTransformUtility.h"

namespace zelto {

float Slider::ClampValue(float v) const {
    float lo = Mathf::Min(mMin, mMax), hi = Mathf::Max(mMin, mMax);
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = Mathf::Round(v);
    return v;
}

float Slider::value() const { return wholeNumbers ? Mathf::Round(mValue) : mValue; }

void Slider::Set(float v, bool notify) {
    float n = ClampValue(v);
    if (mValue == n) return;
    mValue = n;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(n);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
    mMin = v;
    Set(mValue, true);
    UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
    mMax = v;
    Set(mValue, true);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (Mathf::Approximately(mMin, mMax)) return 0;
    return Mathf::InverseLerp(mMin, mMax, value());
}
void Slider::SetNormalizedValue(float v) { SetValue(Mathf::Lerp(mMin, mMax, v)); }

void Slider::OnEnable() {
    Selectable::OnEnable();
    mValue = ClampValue(mValue);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    if (RectTransform* f = fillRect.get()) {
        Vector2 amin = Vector2::zero(), amax = Vector2::one();
        if (reverse) amin[axis] = 1 - n;
        else amax[axis] = n;
        f->SetAnchorMin(amin);
        f->SetAnchorMax(amax);
    }
    if (RectTransform* h = handleRect.get()) {
        Vector2 amin = Vector2::zero(), amax = Vector2::one();
        amin[axis] = amax[axis] = reverse ? 1 - n : n;
        h->SetAnchorMin(amin);
        h->SetAnchorMax(amax);
    }
}

void Slider::UpdateDrag(PointerEventData& e) {
    // Along the fill's container when there is one, else the slider's own rectangle.
    RectTransform* area = nullptr;
    if (RectTransform* f = fillRect.get()) area = dynamic_cast<RectTransform*>(f->parent());
    if (!area) area = dynamic_cast<RectTransform*>(&transform());
    if (!area) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, e.position, e.pressEventCamera(), local))
        return;
    Rect r = area->rect();
    int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    float size = axis == 0 ? r.width : r.height;
    if (size <= 0) return;
    float t = Mathf::Clamp01((local[axis] - r.min()[axis]) / size);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!IsActive() || !IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
    Selectable::OnPointerDown(e);
    UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (!IsActive() || !IsInteractable() || e.button != PointerEventData::InputButton::Left) return;
    UpdateDrag(e);
}

ZELTO_ENUM(Slider::Direction, "Slider.Direction",
           {{"LeftToRight", Slider::Direction::LeftToRight}, {"RightToLeft", Slider::Direction::RightToLeft},
            {"BottomToTop", Slider::Direction::BottomToTop}, {"TopToBottom", Slider::Direction::TopToBottom}});

ZELTO_COMPONENT(Slider, "Slider") {
    t.Base<Selectable>();
    t.Field("minValue", &Slider::mMin);
    t.Field("maxValue", &Slider::mMax);
    t.Field("value", &Slider::mValue);
    t.Field("wholeNumbers", &Slider::wholeNumbers);
    t.Field("direction", &Slider::direction);
    t.Field("fillRect", &Slider::fillRect);
    t.Field("handleRect", &Slider::handleRect);
    t.Field("onValueChanged", &Slider::onValueChanged);
    t.Operation("SetValue", &Slider::SetValue);
    t.Operation("set_value", &Slider::SetValue);
    t.Operation("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}

}  // namespace zelto
