#pragma once
// Colour gradients and animation curves: keyed values evaluated over [0, 1] (or
// over the curve's time). Both are records, so scene files can set them:
//
//   "colorOverLifetime": {"colorKeys": [{"color": "#FF0000", "time": 0}, {"color": "#0000FF", "time": 1}],
//                         "alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 0, "time": 1}]}
//   "widthCurve": {"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0.5}]}

#include <vector>

#include "zelto/Math.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

struct GradientColorKey {
    Color color = Color::white();
    float time = 0;
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

enum class GradientMode { Blend, Fixed };

struct Gradient {
    std::vector<GradientColorKey> colorKeys{{Color::white(), 0}, {Color::white(), 1}};
    std::vector<GradientAlphaKey> alphaKeys{{1, 0}, {1, 1}};
    GradientMode mode = GradientMode::Blend;

    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    // Keys are taken in time order; outside the keys the end values hold.
    Color Evaluate(float time) const;
    bool operator==(const Gradient& o) const;
};

struct Keyframe {
    float time = 0;
    float value = 0;
};

// Piecewise linear between keys; the end values hold outside.
struct AnimationCurve {
    std::vector<Keyframe> keys;

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {}
    static AnimationCurve Constant(float timeStart, float timeEnd, float value) {
        return AnimationCurve({{timeStart, value}, {timeEnd, value}});
    }
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
        return AnimationCurve({{timeStart, valueStart}, {timeEnd, valueEnd}});
    }
    float Evaluate(float time) const;
    int length() const { return static_cast<int>(keys.size()); }
};

}  // namespace zelto

ZELTO_DECLARE_RECORD(zelto::GradientColorKey)
ZELTO_DECLARE_RECORD(zelto::GradientAlphaKey)
ZELTO_DECLARE_RECORD(zelto::Gradient)
ZELTO_DECLARE_RECORD(zelto::Keyframe)
ZELTO_DECLARE_RECORD(zelto::AnimationCurve)
