/*
 * An animator flag is tied to the base's found and lost steps, true on found and false on lost.
 * The base step runs in both cases, whether or not an animator is set.
 */
#include "experiences/targets/MultiTargetObserverEventHandler.h"

#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(MultiTargetObserverEventHandler, "MultiTargetObserverEventHandler") {
    t.Base<trekora::ObserverEventHandler>();
    t.Field("astronaut", &MultiTargetObserverEventHandler::astronaut);
}

void MultiTargetObserverEventHandler::OnTrackingFound() {
    if (zelto::Animator* a = astronaut.get()) a->SetBool(ANIMATION_IS_DRILLING, true);
    ObserverEventHandler::OnTrackingFound();
}

void MultiTargetObserverEventHandler::OnTrackingLost() {
    if (zelto::Animator* a = astronaut.get()) a->SetBool(ANIMATION_IS_DRILLING, false);
    ObserverEventHandler::OnTrackingLost();
}
