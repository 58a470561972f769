#pragma once
// Simulated sensor readings that jitter around a base value: a gauge needle,
// a fill bar and a number.

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/Text.h"

// The needle swings GAUGE_VALUE_RANGE degrees to either side of upright. Its
// rotation is set in the label's frame (local), so the needle stays in the
// label's plane however the label turns to face the camera.
class GaugeValueDisplay : public zelto::Component {
public:
    static constexpr float GAUGE_VALUE_RANGE = 65.0f;
    zelto::Ref<zelto::RectTransform> Pointer;
    float BaseValue = 0.5f;
    float Range = 0.05f;

    void SetPointerToValue(float percentage);
    void OnUpdate() override;
};

class ImageValueDisplay : public zelto::Component {
public:
    zelto::Ref<zelto::Image> ValueImage;
    float BaseValue = 0.5f;
    float Range = 0.05f;

    // The slider's position, rounded half to even, picks the base value: 2 -> 0.95, 1 -> 0.75, else 0.45.
    void OnValueChanged(float sliderValue);
    void OnUpdate() override;
};

class TextValueDisplay : public zelto::Component {
public:
    zelto::Ref<zelto::Text> TextValue;
    float BaseValue = 0.5f;
    float Range = 0.1f;

    void OnUpdate() override;

private:
    float mCurrentTime = 0.5f;
    float mUpdateFrequency = 0.5f;
};

// The nearest integer, halves to the even neighbour (1.5 and 2.5 give 2).
int RoundHalfToEven(float value);
