/*
 * Evaluates colour gradients and value curves by finding the keys on either side of a time and
 * blending them. EvaluateKeys does this for colours, alphas and curve values alike, with a getter
 * that picks the value out of each key type. Keys need no sorting, as every evaluation scans them
 * all.
 */
#include "zelto/render/Gradient.h"

#include <algorithm>

namespace zelto {

void Gradient::SetStops(std::vector<ColorStop> colors, std::vector<AlphaStop> alphas) {
    colorStops = std::move(colors);
    alphaStops = std::move(alphas);
}

namespace {
template <class K, class V, class Get>
V EvaluateKeys(const std::vector<K>& keys, float t, GradientBlend mode, V fallback, Get get) {
    if (keys.empty()) return fallback;
    // Keys may come in any order from a file; walk them by time without sorting a copy.
    const K* before = nullptr;
    const K* after = nullptr;
    for (const K& k : keys) {
        // The latest key at or before t; among equal times the one listed last wins.
        if (k.time <= t && (!before || k.time >= before->time)) before = &k;
        // The earliest key at or after t; among equal times the one listed first wins.
        if (k.time >= t && (!after || k.time < after->time)) after = &k;
    }
    // Before the first key or after the last, that key's value holds.
    if (!before) return get(*after);
    if (!after) return get(*before);
    // Fixed takes the next key's value: with keys at 0.25 and 0.75, t = 0.5 gives the second key,
    // where Smooth mixes them half and half.
    if (mode == GradientBlend::Fixed) return get(*after);
    // A key exactly at t is found on both sides; returning here avoids 0 / 0.
    if (after->time == before->time) return get(*before);
    float f = (t - before->time) / (after->time - before->time);
    return get(*before) + (get(*after) - get(*before)) * f;
}
}  // namespace

Color Gradient::Evaluate(float time) const {
    time = math::ClampToUnit(time);
    Color c = EvaluateKeys(colorStops, time, mode, Color::white(), [](const ColorStop& k) { return k.color; });
    // Alpha has its own stops, so the alpha in a colour stop is overwritten. Without any stops the
    // result is opaque white.
    c.a = EvaluateKeys(alphaStops, time, mode, 1.0f, [](const AlphaStop& k) { return k.alpha; });
    return c;
}

// Compares stops in listed order, so the same stops listed differently are unequal.
bool Gradient::operator==(const Gradient& o) const {
    if (mode != o.mode || colorStops.size() != o.colorStops.size() || alphaStops.size() != o.alphaStops.size()) return false;
    for (size_t i = 0; i < colorStops.size(); ++i)
        if (!(colorStops[i].color == o.colorStops[i].color) || colorStops[i].time != o.colorStops[i].time) return false;
    for (size_t i = 0; i < alphaStops.size(); ++i)
        if (alphaStops[i].alpha != o.alphaStops[i].alpha || alphaStops[i].time != o.alphaStops[i].time) return false;
    return true;
}

float ValueCurve::Evaluate(float time) const {
    // Unlike a gradient's, the time is not clamped to 0..1, so keys may lie anywhere.
    return EvaluateKeys(keys, time, GradientBlend::Smooth, 0.0f, [](const CurveKey& k) { return k.value; });
}

ZELTO_ENUM(GradientBlend, "GradientBlend", {{"Smooth", GradientBlend::Smooth}, {"Fixed", GradientBlend::Fixed}});

ZELTO_RECORD(ColorStop, "ColorStop") {
    t.Field("color", &ColorStop::color);
    t.Field("time", &ColorStop::time);
}
ZELTO_RECORD(AlphaStop, "AlphaStop") {
    t.Field("alpha", &AlphaStop::alpha);
    t.Field("time", &AlphaStop::time);
}
ZELTO_RECORD(Gradient, "Gradient") {
    t.Field("colorStops", &Gradient::colorStops);
    t.Field("alphaStops", &Gradient::alphaStops);
    t.Field("mode", &Gradient::mode);
}
ZELTO_RECORD(CurveKey, "CurveKey") {
    t.Field("time", &CurveKey::time);
    t.Field("value", &CurveKey::value);
}
ZELTO_RECORD(ValueCurve, "ValueCurve") { t.Field("keys", &ValueCurve::keys); }

}  // namespace zelto
