#pragma once
// Slider: a value in [minValue, maxValue] (whole numbers when asked), set by
// dragging along its rectangle or from code; onValueChanged on every change.

#include "zelto/Event.h"
#include "zelto/ui/Selectable.h"

namespace zelto {

class RectTransform;

class Slider : public Selectable, public DragMoveReceiver, public DragPrepareReceiver {
public:
    enum class Direction { Rightward, Leftward, Upward, Downward };

    Event<float> onValueChanged;
    Ref<RectTransform> fillBar;
    Ref<RectTransform> knob;
    Direction direction = Direction::Rightward;
    bool integersOnly = false;

    float minValue() const { return mMin; }
    float maxValue() const { return mMax; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    float value() const;
    void SetValue(float v);
    void SetValueQuietly(float v);
    float fraction() const;
    void SetFraction(float v);

    void OnPress(PointerState& info) override;
    void OnDragMove(PointerState& info) override;
    void OnDragPrepare(PointerState& info) override { info.needsDragDistance = false; }
    void OnEnable() override;

    // Registration only.
    float mMin = 0, mMax = 1, mValue = 0;

private:
    float ClampValue(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateDrag(PointerState& info);
};

}  // namespace zelto
