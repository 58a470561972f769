#pragma once
// A line through points, drawn with a material.

#include <vector>

#include "zelto/Math.h"
#include "zelto/render/Gradient.h"
#include "zelto/render/Renderer.h"

namespace zelto {

enum class LineTextureLayout { Stretch, Tile };

class LineRenderer : public Renderer {
public:
    bool loop = false;
    bool pointsInWorldSpace = true;
    ValueCurve widthProfile = ValueCurve::Constant(0, 1, 1);
    float widthScale = 1.0f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    LineTextureLayout textureLayout = LineTextureLayout::Stretch;

    int pointCount() const { return static_cast<int>(mPositions.size()); }
    // Growing adds points at the origin; shrinking drops the last ones.
    void SetPointCount(int count);
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, Vector3 position);
    // Sets the count and every point at once (no allocation when the count fits).
    void AssignPositions(const Vector3* positions, int count);
    void AssignPositions(const std::vector<Vector3>& positions) {
        AssignPositions(positions.data(), static_cast<int>(positions.size()));
    }
    int CopyPositions(std::vector<Vector3>& out) const;
    const std::vector<Vector3>& positions() const { return mPositions; }

    // The widths at the two ends: the curve at 0 and 1, times the scale.
    float widthAtStart() const { return widthProfile.Evaluate(0) * widthScale; }
    float widthAtEnd() const { return widthProfile.Evaluate(1) * widthScale; }
    void SetWidthRamp(float start, float end);
    // World positions of the points, for a renderer.
    Vector3 WorldPosition(int index) const;

    // Public for registration.
    std::vector<Vector3> mPositions;
};

}  // namespace zelto
