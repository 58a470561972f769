#include "zelto/render/LineRenderer.h"

#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

void LineRenderer::SetPositionCount(int count) { mPositions.resize(count < 0 ? 0 : size_t(count)); }

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? mPositions[index] : Vector3::zero();
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index >= 0 && index < positionCount()) mPositions[index] = position;
}

void LineRenderer::SetPositions(const Vector3* positions, int count) {
    mPositions.assign(positions, positions + (count < 0 ? 0 : count));
}

int LineRenderer::GetPositions(std::vector<Vector3>& out) const {
    out = mPositions;
    return positionCount();
}

void LineRenderer::SetWidth(float start, float end) {
    widthMultiplier = 1.0f;
    widthCurve = AnimationCurve::Linear(0, start, 1, end);
}

Vector3 LineRenderer::WorldPosition(int index) const {
    Vector3 p = GetPosition(index);
    return useWorldSpace ? p : transform().TransformPoint(p);
}

ZELTO_ENUM(LineTextureMode, "LineTextureMode",
           {{"Stretch", LineTextureMode::Stretch}, {"Tile", LineTextureMode::Tile},
            {"DistributePerSegment", LineTextureMode::DistributePerSegment},
            {"RepeatPerSegment", LineTextureMode::RepeatPerSegment}});

ZELTO_COMPONENT(LineRenderer, "LineRenderer") {
    t.Base<Renderer>();
    t.Field("positions", &LineRenderer::mPositions);
    t.Field("loop", &LineRenderer::loop);
    t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.Field("widthCurve", &LineRenderer::widthCurve);
    t.Field("widthMultiplier", &LineRenderer::widthMultiplier);
    t.Field("startColor", &LineRenderer::startColor);
    t.Field("endColor", &LineRenderer::endColor);
    t.Field("textureMode", &LineRenderer::textureMode);
}

}  // namespace zelto
