/*
 * Listens to the device pose observer and passes a text for each reported status info to the
 * shared status line. The text is worked out at the moment of the report, so a change in an anchor
 * alone does not refresh it. The observer is remembered from OnStart() so that OnDestroy() can
 * unsubscribe from the same one.
 */
#include "experiences/placement/DevicePoseUI.h"

// StatusMessage.h's inline accessors need these two complete.
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/Text.h"
#include "framework/StatusMessage.h"
#include "trekora/AnchorBehaviour.h"
#include "trekora/ArEngine.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(DevicePoseUI, "DevicePoseUI") {}

void DevicePoseUI::OnStart() {
    if (trekora::DevicePoseBehaviour* device = trekora::ArEngine::Of(engine()).devicePose()) {
        mSubscribedObserver = device;
        mStatusSubscription = device->OnTargetStatusChanged.Subscribe(
            [this](trekora::Observer* behaviour, trekora::TargetStatus status) {
                OnTargetStatusChanged(behaviour, status);
            });
    }
}

void DevicePoseUI::OnDestroy() {
    // A destroyed observer (the main component went first) reads as none.
    if (trekora::DevicePoseBehaviour* device = mSubscribedObserver.get())
        device->OnTargetStatusChanged.Unsubscribe(mStatusSubscription);
    mSubscribedObserver.reset();
}

// Depends on the scene as well as on the argument: for RELOCALIZING it searches the anchors, and a
// single tracked one is enough to give an empty text.
std::string DevicePoseUI::HintFor(trekora::StatusInfo info) const {
    using trekora::StatusInfo;
    switch (info) {
        case StatusInfo::UNKNOWN: return "Limited Status";
        case StatusInfo::INITIALIZING: return "Move to scan";
        case StatusInfo::RELOCALIZING:
            // Only an anchor that is TRACKED itself makes the hint needless.
            for (trekora::AnchorBehaviour* anchor : engine().FindAll<trekora::AnchorBehaviour>())
                if (anchor->targetStatus().Status == trekora::Status::TRACKED) return "";
            return RELOCALIZING_HINT;
        case StatusInfo::EXCESSIVE_MOTION: return "Move slower";
        case StatusInfo::INSUFFICIENT_FEATURES: return "Not enough visual features in the scene";
        case StatusInfo::INSUFFICIENT_LIGHT: return "Not enough light in the scene";
        // Any other info gives an empty text, which removes a hint left from an earlier report.
        default: return "";
    }
}

// The Status half of the report is ignored here, and without a status line the hint is dropped.
void DevicePoseUI::OnTargetStatusChanged(trekora::Observer*, trekora::TargetStatus targetStatus) {
    if (StatusMessage* status = StatusMessage::Instance(engine())) status->Display(HintFor(targetStatus.StatusInfo), false);
}
