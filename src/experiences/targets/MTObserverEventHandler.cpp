/*
 * One reaction is added to the base's status handling: a wrong-scale report also activates the
 * popup. Nothing here hides it again, so closing it is left to the popup or the scene.
 */
#include "experiences/targets/MTObserverEventHandler.h"

#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(MTObserverEventHandler, "MTObserverEventHandler") {
    t.Base<trekora::ObserverEventHandler>();
    t.Field("ScaleWarningPopup", &MTObserverEventHandler::ScaleWarningPopup);
    t.Operation("EnableScaleWarningPopup", &MTObserverEventHandler::EnableScaleWarningPopup);
}

void MTObserverEventHandler::HandleStatusInfo(trekora::StatusInfo newStatusInfo) {
    ObserverEventHandler::HandleStatusInfo(newStatusInfo);  // logs the wrong-scale error
    if (newStatusInfo == trekora::StatusInfo::WRONG_SCALE) EnableScaleWarningPopup();
}

void MTObserverEventHandler::EnableScaleWarningPopup() {
    if (zelto::SceneObject* popup = ScaleWarningPopup.get()) popup->SetActive(true);
}
