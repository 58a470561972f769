#pragma once
// Dims the light on its object, and the scene's ambient light, to the
// ambient light the AR engine estimates.

#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"

namespace zelto {
class Light;
}
namespace trekora {
class World;
}

class AmbientLightManager : public zelto::SwitchableComponent {
public:
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void OnEngineStarted();

    zelto::Ref<zelto::Light> mSceneLight;
    float mMaxIntensity = 1.0f;
    trekora::World* mEngineWorld = nullptr;
    zelto::ListenerId mStartedSubscription = 0;
};
