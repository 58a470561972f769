#include "zelto/render/Gradient.h"

#include <algorithm>

namespace zelto {

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    colorKeys = std::move(colors);
    alphaKeys = std::move(alphas);
}

namespace {
template <class K, class V, class Get>
V EvaluateKeys(const std::vector<K>& keys, float t, GradientMode mode, V fallback, Get get) {
    if (keys.empty()) return fallback;
    // Keys may come in any order from a file; walk them by time without sorting a copy.
    const K* before = nullptr;
    const K* after = nullptr;
    for (const K& k : keys) {
        if (k.time <= t && (!before || k.time >= before->time)) before = &k;
        if (k.time >= t && (!after || k.time < after->time)) after = &k;
    }
    if (!before) return get(*after);
    if (!after) return get(*before);
    if (mode == GradientMode::Fixed) return get(*after);
    if (after->time == before->time) return get(*before);
    float f = (t - before->time) / (after->time - before->time);
    return get(*before) + (get(*after) - get(*before)) * f;
}
}  // namespace

Color Gradient::Evaluate(float time) const {
    time = Mathf::Clamp01(time);
    Color c = EvaluateKeys(colorKeys, time, mode, Color::white(), [](const GradientColorKey& k) { return k.color; });
    c.a = EvaluateKeys(alphaKeys, time, mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return c;
}

bool Gradient::operator==(const Gradient& o) const {
    if (mode != o.mode || colorKeys.size() != o.colorKeys.size() || alphaKeys.size() != o.alphaKeys.size()) return false;
    for (size_t i = 0; i < colorKeys.size(); ++i)
        if (!(colorKeys[i].color == o.colorKeys[i].color) || colorKeys[i].time != o.colorKeys[i].time) return false;
    for (size_t i = 0; i < alphaKeys.size(); ++i)
        if (alphaKeys[i].alpha != o.alphaKeys[i].alpha || alphaKeys[i].time != o.alphaKeys[i].time) return false;
    return true;
}

float AnimationCurve::Evaluate(float time) const {
    return EvaluateKeys(keys, time, GradientMode::Blend, 0.0f, [](const Keyframe& k) { return k.value; });
}

ZELTO_ENUM(GradientMode, "GradientMode", {{"Blend", GradientMode::Blend}, {"Fixed", GradientMode::Fixed}});

ZELTO_RECORD(GradientColorKey, "GradientColorKey") {
    t.Field("color", &GradientColorKey::color);
    t.Field("time", &GradientColorKey::time);
}
ZELTO_RECORD(GradientAlphaKey, "GradientAlphaKey") {
    t.Field("alpha", &GradientAlphaKey::alpha);
    t.Field("time", &GradientAlphaKey::time);
}
ZELTO_RECORD(Gradient, "Gradient") {
    t.Field("colorKeys", &Gradient::colorKeys);
    t.Field("alphaKeys", &Gradient::alphaKeys);
    t.Field("mode", &Gradient::mode);
}
ZELTO_RECORD(Keyframe, "Keyframe") {
    t.Field("time", &Keyframe::time);
    t.Field("value", &Keyframe::value);
}
ZELTO_RECORD(AnimationCurve, "AnimationCurve") { t.Field("keys", &AnimationCurve::keys); }

}  // namespace zelto
