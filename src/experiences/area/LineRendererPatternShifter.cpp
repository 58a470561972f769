/*
 * Scrolls a line's texture by writing a growing time, signed by the direction, to the material of
 * the line renderer beside it. The material is fetched once on creation; without a renderer it
 * stays null and updates do nothing.
 */
#include "experiences/area/LineRendererPatternShifter.h"

#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/LineRenderer.h"
#include "zelto/render/Material.h"

void LineRendererPatternShifter::OnCreate() {
    auto* line = FindComponent<zelto::LineRenderer>();
    if (!line) {
        zelto::Log::Error("LineRendererPatternShifter on '" + sceneObject().name() + "' needs a line renderer.");
        return;
    }
    mMaterial = line->material();
}

void LineRendererPatternShifter::OnUpdate() {
    if (!mMaterial) return;
    mMaterial->SetBaseTextureShift({mTime * float(int(Direction)), 0});
    const float dt = engine().time().frameTime();
    // The excess is dropped: 0.99 plus a 0.02 frame gives 0, so the time stays below 1.
    if (mTime + dt >= 1) mTime = 0;
    else mTime += dt;
}

using Flow = LineRendererPatternShifter::FlowDirection;
ZELTO_ENUM(Flow, "FlowDirection", {{"POSITIVE", Flow::POSITIVE}, {"NEGATIVE", Flow::NEGATIVE}});

ZELTO_COMPONENT(LineRendererPatternShifter, "LineRendererPatternShifter") {
    t.Field("Direction", &LineRendererPatternShifter::Direction);
}
