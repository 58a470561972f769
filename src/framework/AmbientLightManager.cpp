/*
 * Turns the AR engine's ambient estimate into the light's intensity and the scene's ambient level
 * on every update. The world pointer is set by the engine's start event; until then, and whenever
 * there is no estimate, the light gets the intensity it had in OnStart, which is also its ceiling.
 */
#include "framework/AmbientLightManager.h"

#include <algorithm>

#include "trekora/ArEngine.h"
#include "trekora/World.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Light.h"

ZELTO_COMPONENT(AmbientLightManager, "AmbientLightManager") {}

void AmbientLightManager::OnStart() {
    mStartedSubscription = trekora::ArEngine::Of(engine()).OnStarted.Subscribe([this] { OnEngineStarted(); });
    mSceneLight = FindComponent<zelto::Light>();
    if (zelto::Light* light = mSceneLight.get())
        mMaxIntensity = light->intensity;
    else
        zelto::Log::Error("AmbientLightManager needs a Light on its object.");
}

void AmbientLightManager::OnDestroy() {
    if (trekora::ArEngine* ar = trekora::ArEngine::Find(engine())) ar->OnStarted.Unsubscribe(mStartedSubscription);
}

void AmbientLightManager::OnEngineStarted() { mEngineWorld = &trekora::ArEngine::Of(engine()).world(); }

void AmbientLightManager::OnUpdate() {
    zelto::Light* light = mSceneLight.get();
    if (!light) return;
    if (mEngineWorld) {
        if (auto ambient = mEngineWorld->illumination().ambientIntensity) {
            const float v = *ambient / 1000.0f;
            // With a starting intensity of 0.8, an estimate of 1000 gives v = 1.0, so the light
            // stops at 0.8 while the scene's ambient reaches 1.0. The inner max keeps the upper
            // bound from falling below the lower one, which std::clamp does not allow.
            light->intensity = std::clamp(v, 0.0f, std::max(mMaxIntensity, 0.0f));
            zelto::SceneLighting::Of(engine()).ambientIntensity = std::clamp(v, 0.0f, 1.0f);
            return;
        }
    }
    light->intensity = mMaxIntensity;
}
