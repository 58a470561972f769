#pragma once
// Sets the app's target frame rate to the rate the camera delivers best.

#include "zelto/Component.h"
#include "zelto/Event.h"

class FrameRateSettings : public zelto::SwitchableComponent {
public:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnEngineStarted();
    zelto::ListenerId mStartedSubscription = 0;
};
