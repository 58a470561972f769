#pragma once
// The model target's handler: the standard found and lost behaviour, and a
// warning popup when the AR engine reports that the physical object does
// not match the model's scale.
//
// The popup comes up with the report that carries the wrong-scale info.
// (Checking the stored previous status, as the base's order of steps would
// suggest, shows it one report late: never while the info stays, and only
// after the user has already fixed the scale.)

#include "trekora/ObserverEventHandler.h"
#include "zelto/Object.h"
#include "zelto/SceneObject.h"

class MTObserverEventHandler : public trekora::ObserverEventHandler {
public:
    // Editor-set, may be empty; inactive until shown.
    zelto::Ref<zelto::SceneObject> ScaleWarningPopup;

    void EnableScaleWarningPopup();

protected:
    void HandleStatusInfo(trekora::StatusInfo newStatusInfo) override;
};
