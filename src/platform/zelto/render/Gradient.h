#pragma once
// Colour gradients and animation curves: keyed values evaluated over [0, 1] (or
// over the curve's time). Both are records, so scene files can set them:
//
//   "colorByAge": {"colorStops": [{"color": "#FF0000", "time": 0}, {"color": "#0000FF", "time": 1}],
//                         "alphaStops": [{"alpha": 1, "time": 0}, {"alpha": 0, "time": 1}]}
//   "widthProfile": {"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0.5}]}

#include <vector>

#include "zelto/Math.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

struct ColorStop {
    Color color = Color::white();
    float time = 0;
};
struct AlphaStop {
    float alpha = 1;
    float time = 0;
};

enum class GradientBlend { Smooth, Fixed };

struct Gradient {
    std::vector<ColorStop> colorStops{{Color::white(), 0}, {Color::white(), 1}};
    std::vector<AlphaStop> alphaStops{{1, 0}, {1, 1}};
    GradientBlend mode = GradientBlend::Smooth;

    void SetStops(std::vector<ColorStop> colors, std::vector<AlphaStop> alphas);
    // Keys are taken in time order; outside the keys the end values hold.
    Color Evaluate(float time) const;
    bool operator==(const Gradient& o) const;
};

struct CurveKey {
    float time = 0;
    float value = 0;
};

// Piecewise linear between keys; the end values hold outside.
struct ValueCurve {
    std::vector<CurveKey> keys;

    ValueCurve() = default;
    explicit ValueCurve(std::vector<CurveKey> k) : keys(std::move(k)) {}
    static ValueCurve Constant(float timeStart, float timeEnd, float value) {
        return ValueCurve({{timeStart, value}, {timeEnd, value}});
    }
    static ValueCurve Ramp(float timeStart, float valueStart, float timeEnd, float valueEnd) {
        return ValueCurve({{timeStart, valueStart}, {timeEnd, valueEnd}});
    }
    float Evaluate(float time) const;
    int length() const { return static_cast<int>(keys.size()); }
};

}  // namespace zelto

ZELTO_DECLARE_RECORD(zelto::ColorStop)
ZELTO_DECLARE_RECORD(zelto::AlphaStop)
ZELTO_DECLARE_RECORD(zelto::Gradient)
ZELTO_DECLARE_RECORD(zelto::CurveKey)
ZELTO_DECLARE_RECORD(zelto::ValueCurve)
