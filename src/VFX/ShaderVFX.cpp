/*
 * Blends material properties along one clock, mAnimationTime. Play readies the material copy,
 * writes the fixed and the start values and sets the playing flag; from then on OnUpdate advances
 * the clock and hands one maxTime through the three update passes. Each pass writes its blended
 * values to the copy and raises maxTime to the latest delay plus duration it meets, so the
 * effect's length is known once the last pass is done. Passing that length raises OnReachedEnd and
 * either restarts the clock or stops.
 */
#include "VFX/ShaderVFX.h"

#include <algorithm>

#include "VFX/MaterialUtil.h"
#include "content/ContentTrace.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Renderer.h"

ZELTO_ENUM(VFX::TransitionMode, "TransitionMode",
           {{"LINEAR", VFX::TransitionMode::LINEAR}, {"CUBIC", VFX::TransitionMode::CUBIC}});

ZELTO_RECORD(VFX::StaticScalarProperty, "StaticScalarProperty") {
    t.Field("name", &VFX::StaticScalarProperty::name);
    t.Field("value", &VFX::StaticScalarProperty::value);
}
ZELTO_RECORD(VFX::StaticVectorProperty, "StaticVectorProperty") {
    t.Field("name", &VFX::StaticVectorProperty::name);
    t.Field("value", &VFX::StaticVectorProperty::value);
}
ZELTO_RECORD(VFX::StaticColor, "StaticColor") {
    t.Field("name", &VFX::StaticColor::name);
    t.Field("color", &VFX::StaticColor::color);
}
ZELTO_RECORD(VFX::DynamicScalarProperty, "DynamicScalarProperty") {
    t.Field("name", &VFX::DynamicScalarProperty::name);
    t.Field("startValue", &VFX::DynamicScalarProperty::startValue);
    t.Field("endValue", &VFX::DynamicScalarProperty::endValue);
    t.Field("delay", &VFX::DynamicScalarProperty::delay);
    t.Field("duration", &VFX::DynamicScalarProperty::duration);
}
ZELTO_RECORD(VFX::DynamicVectorProperty, "DynamicVectorProperty") {
    t.Field("name", &VFX::DynamicVectorProperty::name);
    t.Field("startValue", &VFX::DynamicVectorProperty::startValue);
    t.Field("endValue", &VFX::DynamicVectorProperty::endValue);
    t.Field("delay", &VFX::DynamicVectorProperty::delay);
    t.Field("duration", &VFX::DynamicVectorProperty::duration);
}
ZELTO_RECORD(VFX::DynamicColor, "DynamicColor") {
    t.Field("name", &VFX::DynamicColor::name);
    t.Field("startColor", &VFX::DynamicColor::startColor);
    t.Field("endColor", &VFX::DynamicColor::endColor);
    t.Field("delay", &VFX::DynamicColor::delay);
    t.Field("duration", &VFX::DynamicColor::duration);
}

ZELTO_COMPONENT(VFX::ShaderVFX, "ShaderVFX") {
    using S = VFX::ShaderVFX;
    t.Field("TargetObject", &S::TargetObject);
    t.Field("EffectMaterial", &S::EffectMaterial);
    t.Field("PlayOnCreation", &S::PlayOnCreation);
    t.Field("Loop", &S::Loop);
    t.Field("AnimationAutoRewind", &S::AnimationAutoRewind);
    t.Field("TransitionMode", &S::TransitionMode);
    t.Field("StaticScalarProperties", &S::StaticScalarProperties);
    t.Field("StaticVectorProperties", &S::StaticVectorProperties);
    t.Field("StaticColors", &S::StaticColors);
    t.Field("DynamicScalarProperties", &S::DynamicScalarProperties);
    t.Field("DynamicVectorProperties", &S::DynamicVectorProperties);
    t.Field("DynamicColors", &S::DynamicColors);
    t.Field("OnEffectStarted", &S::OnEffectStarted);
    t.Field("OnReachedEnd", &S::OnReachedEnd);
    t.Operation("Play", &S::Play);
    t.Operation("Pause", &S::Pause);
    t.Operation("Rewind", &S::Rewind);
    t.Operation("RewindAndPlay", &S::RewindAndPlay);
    t.Operation("Stop", &S::Stop);
}

namespace VFX {

namespace {
zelto::Vector4 WithZeroW(zelto::Vector3 v) { return {v.x, v.y, v.z, 0}; }
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
}  // namespace

void ShaderVFX::OnCreate() {
    mAnimationTime = 0;
    mIsPlaying = false;
    if (PlayOnCreation) Play();
}

// Does nothing while the effect runs, so a repeated call neither restarts it nor raises the event
// again. After Pause it resumes from the kept time if AnimationAutoRewind is off. With it off, an
// effect that ran to its end keeps a time past that end and needs Rewind or RewindAndPlay to run
// again.
void ShaderVFX::Play() {
    if (mIsPlaying) return;
    InitMaterial();
    InitStaticProperties();
    InitDynamicProperties();
    if (AnimationAutoRewind) mAnimationTime = 0;
    // Set before the event goes out, so a listener sees the effect as playing and a Stop it makes
    // is not undone here.
    mIsPlaying = true;
    contenttrace::Note(sceneObject(), "effect_started");
    OnEffectStarted.Invoke();
}

// The time is reset here because Play returns early while the effect runs; a running effect then
// jumps back to zero without a new start event or material setup.
void ShaderVFX::RewindAndPlay() {
    mAnimationTime = 0;
    Play();
}

void ShaderVFX::Stop() {
    mIsPlaying = false;
    mAnimationTime = 0;
}

// The copy is made once and reused by later plays, so a different EffectMaterial set after that is
// not picked up. The renderers are collected afresh at each play, which also gives the copy to
// ones added under the target since.
void ShaderVFX::InitMaterial() {
    zelto::SceneObject* target = TargetObject.get();
    if (!target) {
        zelto::Log::Error("Failed to init renderers material, target object not set!");
        return;
    }
    if (!mSharedMaterial && EffectMaterial) mSharedMaterial = std::make_shared<zelto::Material>(*EffectMaterial);
    if (!mSharedMaterial) return;
    for (zelto::Renderer* r : target->FindAllInSubtree<zelto::Renderer>(true)) r->SetSlotMaterial(mSharedMaterial);
}

void ShaderVFX::InitStaticProperties() {
    zelto::Material* m = mSharedMaterial.get();
    for (const auto& p : StaticScalarProperties) MaterialUtil::TrySetFloatProperty(m, p.name, p.value);
    for (const auto& p : StaticVectorProperties) MaterialUtil::TrySetVector4Property(m, p.name, WithZeroW(p.value));
    for (const auto& p : StaticColors) MaterialUtil::TrySetColorProperty(m, p.name, p.color);
}

// Also runs for a play that resumes midway; the next OnUpdate then replaces the start values with
// those for the kept time.
void ShaderVFX::InitDynamicProperties() {
    zelto::Material* m = mSharedMaterial.get();
    for (const auto& p : DynamicScalarProperties) MaterialUtil::TrySetFloatProperty(m, p.name, p.startValue);
    for (const auto& p : DynamicVectorProperties)
        MaterialUtil::TrySetVector4Property(m, p.name, WithZeroW(p.startValue));
    for (const auto& p : DynamicColors) MaterialUtil::TrySetColorProperty(m, p.name, p.startColor);
}

void ShaderVFX::OnUpdate() {
    if (!mIsPlaying) return;
    mAnimationTime += engine().time().frameTime();
    float maxTime = 0;
    UpdateDynamicScalarProperties(maxTime);
    UpdateDynamicVectorProperties(maxTime);
    UpdateDynamicColors(maxTime);
    // The passes have already run, so the animated properties stand at their end values when the
    // event goes out. With delay 0.5 and duration 2 on one property and 0 and 1 on another, the
    // end lies at 2.5. Without animated properties maxTime stays 0, and the first frame that adds
    // any time ends the effect.
    if (mAnimationTime > maxTime) {
        OnReachedEnd.Invoke();
        // Looping drops the time by which the frame overshot. It leaves mIsPlaying alone, so a
        // listener that called Stop or Pause ends the loop.
        if (Loop)
            mAnimationTime = 0;
        else
            mIsPlaying = false;
    }
}

void ShaderVFX::UpdateDynamicScalarProperties(float& maxTime) {
    for (const auto& p : DynamicScalarProperties) {
        const float t = SetMaxTimeAndGetLerpValue(maxTime, p.delay, p.duration);
        MaterialUtil::TrySetFloatProperty(mSharedMaterial.get(), p.name, Lerp(p.startValue, p.endValue, t));
    }
}

void ShaderVFX::UpdateDynamicVectorProperties(float& maxTime) {
    for (const auto& p : DynamicVectorProperties) {
        const float t = SetMaxTimeAndGetLerpValue(maxTime, p.delay, p.duration);
        const zelto::Vector3 v{Lerp(p.startValue.x, p.endValue.x, t), Lerp(p.startValue.y, p.endValue.y, t),
                               Lerp(p.startValue.z, p.endValue.z, t)};
        MaterialUtil::TrySetVector4Property(mSharedMaterial.get(), p.name, WithZeroW(v));
    }
}

void ShaderVFX::UpdateDynamicColors(float& maxTime) {
    for (const auto& p : DynamicColors) {
        const float t = SetMaxTimeAndGetLerpValue(maxTime, p.delay, p.duration);
        const zelto::Color c{Lerp(p.startColor.r, p.endColor.r, t), Lerp(p.startColor.g, p.endColor.g, t),
                             Lerp(p.startColor.b, p.endColor.b, t), Lerp(p.startColor.a, p.endColor.a, t)};
        MaterialUtil::TrySetColorProperty(mSharedMaterial.get(), p.name, c);
    }
}

// Raises maxTime to this property's end and returns the property's progress. At time 1.5 with
// delay 1 and duration 2, maxTime becomes at least 3 and t is 0.25, which CUBIC turns into
// 0.15625.
float ShaderVFX::SetMaxTimeAndGetLerpValue(float& maxTime, float delay, float duration) const {
    if (delay + duration > maxTime) maxTime = delay + duration;
    float t;
    // Kept apart from the division, since 0 / 0 would give a NaN that the clamp lets through.
    if (duration == 0)
        t = 1;
    else
        t = std::clamp(std::max(mAnimationTime - delay, 0.0f) / duration, 0.0f, 1.0f);
    if (TransitionMode == VFX::TransitionMode::CUBIC) {
        t = std::max(t, 0.0f);
        // Keeps 0, 0.5 and 1 where they are and has zero slope at both ends, so values start and
        // stop gently.
        t = 3 * t * t - 2 * t * t * t;
    }
    return t;
}

}  // namespace VFX
