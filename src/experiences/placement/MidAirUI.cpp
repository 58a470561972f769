/*
 * Shows one of two instructions, chosen anew at each device status report. OnStart() subscribes to
 * the device pose observer if there is one; without it the text is left alone.
 */
#include "experiences/placement/MidAirUI.h"

#include "experiences/placement/TargetStatusExtension.h"
#include "trekora/ArEngine.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(MidAirUI, "MidAirUI") { t.Field("Instructions", &MidAirUI::Instructions); }

void MidAirUI::OnStart() {
    if (trekora::DevicePoseBehaviour* device = trekora::ArEngine::Of(engine()).devicePose()) {
        mSubscribedObserver = device;
        mStatusSubscription = device->OnTargetStatusChanged.Subscribe(
            [this](trekora::Observer* behaviour, trekora::TargetStatus status) {
                OnTargetStatusChanged(behaviour, status);
            });
    }
}

void MidAirUI::OnDestroy() {
    // The callback captures this component, so it must be removed before the component goes. The
    // remembered observer may itself be gone by then.
    if (trekora::DevicePoseBehaviour* device = mSubscribedObserver.get())
        device->OnTargetStatusChanged.Unsubscribe(mStatusSubscription);
    mSubscribedObserver.reset();
}

// Tracking that is limited, or tracked with an info other than normal, gets the text asking for
// better tracking.
void MidAirUI::OnTargetStatusChanged(trekora::Observer*, trekora::TargetStatus targetStatus) {
    if (zelto::TextGraphic* instructions = Instructions.get())
        instructions->SetText(TargetStatusExtension::IsTrackedAndNormal(targetStatus) ? DRONE_PLACEMENT_HINT
                                                                                    : BETTER_TRACKING_IS_NEEDED);
}
