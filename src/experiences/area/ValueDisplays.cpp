/*
 * Drives three simulated readouts that wobble around a base value. Each display's OnUpdate draws a
 * fresh uniform offset within plus or minus Range and adds it to BaseValue, so the jitter never
 * accumulates. The gauge and the image redraw every frame, while the text waits for its interval
 * to pass.
 */
#include "experiences/area/ValueDisplays.h"

#include <cmath>

#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/Text.h"
#include "zelto/TypeRegistry.h"

namespace {
float Jitter(zelto::Engine& engine, float range) { return zelto::Random::Of(engine).Range(-range, range); }
}  // namespace

int RoundHalfToEven(float value) {
    const double v = value, f = std::floor(v), frac = v - f;
    // Only an exact half looks at parity: 1.5 has the odd floor 1 and goes up to 2, 2.5 has the
    // even floor 2 and stays, and -2.5 goes from -3 to -2.
    double r = frac > 0.5 ? f + 1 : frac < 0.5 ? f : (std::fmod(f, 2.0) == 0 ? f : f + 1);
    return int(r);
}

void GaugeValueDisplay::SetPointerToValue(float percentage) {
    if (!Pointer) return;
    const float p = zelto::math::ClampToUnit(percentage);
    // Linear from +65 degrees at 0 through 0 at 0.5 to -65 at 1; 0.75 gives 65 - 97.5 = -32.5.
    const float angle = GAUGE_VALUE_RANGE - 2 * GAUGE_VALUE_RANGE * p;
    Pointer->localRotation = zelto::Quaternion::Euler(0, 0, angle);
}

void GaugeValueDisplay::OnUpdate() { SetPointerToValue(BaseValue + Jitter(engine(), Range)); }

void ImageValueDisplay::OnValueChanged(float sliderValue) {
    switch (RoundHalfToEven(sliderValue)) {
        case 2: BaseValue = 0.95f; break;
        case 1: BaseValue = 0.75f; break;
        default: BaseValue = 0.45f; break;
    }
}

void ImageValueDisplay::OnUpdate() {
    if (ValueImage) ValueImage->SetFillAmount(BaseValue + Jitter(engine(), Range));
}

void TextValueDisplay::OnUpdate() {
    mCurrentTime += engine().time().frameTime();
    // The timer starts at the full interval, so the first update writes a number at once.
    if (mCurrentTime < mUpdateFrequency) return;
    mCurrentTime = 0;
    if (TextValue)
        TextValue->SetText(zelto::ToStringF2(BaseValue + Jitter(engine(), Range), zelto::Culture::Of(engine())));
}

ZELTO_COMPONENT(GaugeValueDisplay, "GaugeValueDisplay") {
    t.Field("Pointer", &GaugeValueDisplay::Pointer);
    t.Field("BaseValue", &GaugeValueDisplay::BaseValue);
    t.Field("Range", &GaugeValueDisplay::Range);
}

ZELTO_COMPONENT(ImageValueDisplay, "ImageValueDisplay") {
    t.Field("ValueImage", &ImageValueDisplay::ValueImage);
    t.Field("BaseValue", &ImageValueDisplay::BaseValue);
    t.Field("Range", &ImageValueDisplay::Range);
    t.Operation("OnValueChanged", &ImageValueDisplay::OnValueChanged);
}

ZELTO_COMPONENT(TextValueDisplay, "TextValueDisplay") {
    t.Field("TextValue", &TextValueDisplay::TextValue);
    t.Field("BaseValue", &TextValueDisplay::BaseValue);
    t.Field("Range", &TextValueDisplay::Range);
}
