#pragma once
// A line through points, drawn with a material.

#include <vector>

#include "zelto/Math.h"
#include "zelto/render/Gradient.h"
#include "zelto/render/Renderer.h"

namespace zelto {

enum class LineTextureMode { Stretch, Tile, DistributePerSegment, RepeatPerSegment };

class LineRenderer : public Renderer {
public:
    bool loop = false;
    bool useWorldSpace = true;
    AnimationCurve widthCurve = AnimationCurve::Constant(0, 1, 1);
    float widthMultiplier = 1.0f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    LineTextureMode textureMode = LineTextureMode::Stretch;

    int positionCount() const { return static_cast<int>(mPositions.size()); }
    // Growing adds points at the origin; shrinking drops the last ones.
    void SetPositionCount(int count);
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, Vector3 position);
    // Sets the count and every point at once (no allocation when the count fits).
    void SetPositions(const Vector3* positions, int count);
    void SetPositions(const std::vector<Vector3>& positions) {
        SetPositions(positions.data(), static_cast<int>(positions.size()));
    }
    int GetPositions(std::vector<Vector3>& out) const;
    const std::vector<Vector3>& positions() const { return mPositions; }

    // The start and end widths as the engine's shorthands over the curve.
    float startWidth() const { return widthCurve.Evaluate(0) * widthMultiplier; }
    float endWidth() const { return widthCurve.Evaluate(1) * widthMultiplier; }
    void SetWidth(float start, float end);
    // World positions of the points, for a renderer.
    Vector3 WorldPosition(int index) const;

    // Public for registration.
    std::vector<Vector3> mPositions;
};

}  // namespace zelto
