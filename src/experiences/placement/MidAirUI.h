#pragma once
// The mid-air instruction line, kept in step with device tracking. Until the
// first device status arrives it shows what the scene gave it.

#include "trekora/DevicePoseBehaviour.h"
#include "trekora/TargetStatus.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"
#include "zelto/ui/Text.h"

class MidAirUI : public zelto::SwitchableComponent {
public:
    static constexpr const char* DRONE_PLACEMENT_HINT = "Tap to place Drone";
    static constexpr const char* BETTER_TRACKING_IS_NEEDED = "Need better tracking to place a Mid-Air Anchor";

    zelto::Ref<zelto::TextGraphic> Instructions;

    void OnTargetStatusChanged(trekora::Observer* behaviour, trekora::TargetStatus targetStatus);

    void OnStart() override;
    void OnDestroy() override;

private:
    zelto::Ref<trekora::DevicePoseBehaviour> mSubscribedObserver;
    zelto::ListenerId mStatusSubscription = 0;
};
