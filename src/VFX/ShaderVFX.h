#pragma once
// Plays a shader effect: one copy of the effect material on every renderer
// of a target object, fixed property values written at each play, and
// animated properties moved from start to end values, each with its own
// delay and duration, linearly or with a smooth step. It can loop, pause,
// rewind and stop, and raises an event when it starts and when it reaches
// its end.

#include <memory>
#include <vector>

#include "VFX/ShaderVFXProperties.h"
#include "VFX/TransitionMode.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"
#include "zelto/SceneObject.h"
#include "zelto/render/Material.h"

namespace VFX {

class ShaderVFX : public zelto::Component {
public:
    zelto::Ref<zelto::SceneObject> TargetObject;
    std::shared_ptr<zelto::Material> EffectMaterial;
    bool PlayOnCreation = true;
    bool Loop = false;
    bool AnimationAutoRewind = true;
    VFX::TransitionMode TransitionMode = VFX::TransitionMode::LINEAR;
    std::vector<StaticScalarProperty> StaticScalarProperties;
    std::vector<StaticVectorProperty> StaticVectorProperties;
    std::vector<StaticColor> StaticColors;
    std::vector<DynamicScalarProperty> DynamicScalarProperties;
    std::vector<DynamicVectorProperty> DynamicVectorProperties;
    std::vector<DynamicColor> DynamicColors;
    zelto::Event<> OnEffectStarted;
    zelto::Event<> OnReachedEnd;

    void OnCreate() override;
    void OnUpdate() override;

    void Play();
    void Pause() { mIsPlaying = false; }
    void Rewind() { mAnimationTime = 0; }
    void RewindAndPlay();
    void Stop();

    bool isPlaying() const { return mIsPlaying; }
    float animationTime() const { return mAnimationTime; }
    // The copy every renderer of the target shares; none before the first play.
    const std::shared_ptr<zelto::Material>& sharedMaterial() const { return mSharedMaterial; }

protected:
    std::shared_ptr<zelto::Material> mSharedMaterial;
    float mAnimationTime = 0;
    bool mIsPlaying = false;

private:
    void InitMaterial();
    void InitStaticProperties();
    void InitDynamicProperties();
    void UpdateDynamicScalarProperties(float& maxTime);
    void UpdateDynamicVectorProperties(float& maxTime);
    void UpdateDynamicColors(float& maxTime);
    float SetMaxTimeAndGetLerpValue(float& maxTime, float delay, float duration) const;
};

}  // namespace VFX
