/*
 * Stores a line's points and answers for them by index, in the stored space or in world space, and
 * registers the line's settings and points as fields. Index access is bounds-checked: a bad index
 * reads as zero and writes nothing.
 */
#include "zelto/render/LineRenderer.h"

#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

// The clamp comes before the cast, since a negative count turned into size_t would ask for an
// enormous vector.
void LineRenderer::SetPointCount(int count) { mPositions.resize(count < 0 ? 0 : size_t(count)); }

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < pointCount() ? mPositions[index] : Vector3::zero();
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index >= 0 && index < pointCount()) mPositions[index] = position;
}

void LineRenderer::AssignPositions(const Vector3* positions, int count) {
    // A negative count empties the line. The source must not point into mPositions itself, which
    // vector::assign forbids.
    mPositions.assign(positions, positions + (count < 0 ? 0 : count));
}

int LineRenderer::CopyPositions(std::vector<Vector3>& out) const {
    out = mPositions;
    return pointCount();
}

void LineRenderer::SetWidthRamp(float start, float end) {
    // The getters multiply by the scale, so it returns to 1 for start and end to be the actual
    // widths.
    widthScale = 1.0f;
    widthProfile = ValueCurve::Ramp(0, start, 1, end);
}

Vector3 LineRenderer::WorldPosition(int index) const {
    Vector3 p = GetPosition(index);
    return pointsInWorldSpace ? p : transform().PointToWorld(p);
}

ZELTO_ENUM(LineTextureLayout, "LineTextureLayout",
           {{"Stretch", LineTextureLayout::Stretch}, {"Tile", LineTextureLayout::Tile}});

ZELTO_COMPONENT(LineRenderer, "LineRenderer") {
    t.Base<Renderer>();
    t.Field("positions", &LineRenderer::mPositions);
    t.Field("loop", &LineRenderer::loop);
    t.Field("pointsInWorldSpace", &LineRenderer::pointsInWorldSpace);
    t.Field("widthProfile", &LineRenderer::widthProfile);
    t.Field("widthScale", &LineRenderer::widthScale);
    t.Field("startColor", &LineRenderer::startColor);
    t.Field("endColor", &LineRenderer::endColor);
    t.Field("textureLayout", &LineRenderer::textureLayout);
}

}  // namespace zelto
