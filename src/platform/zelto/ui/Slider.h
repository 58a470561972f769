#pragma once
// Slider: a value in [minValue, maxValue] (whole numbers when asked), set by
// dragging along its rectangle or from code; onValueChanged on every change.

#include "zelto/Event.h"
#include "zelto/ui/Selectable.h"

namespace zelto {

class RectTransform;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Event<float> onValueChanged;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    bool wholeNumbers = false;

    float minValue() const { return mMin; }
    float maxValue() const { return mMax; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    float value() const;
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }
    void OnEnable() override;

    // Registration only.
    float mMin = 0, mMax = 1, mValue = 0;

private:
    float ClampValue(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(PointerEventData& eventData);
};

}  // namespace zelto
