#pragma once
// The multi-target's handler: the astronaut drills while the box is found.
// The animator's "IsDrilling" is set before the base's found or lost step,
// so it already holds the new value when the content is shown or hidden.

#include "trekora/ObserverEventHandler.h"
#include "zelto/Object.h"
#include "zelto/anim/Animator.h"

class MultiTargetObserverEventHandler : public trekora::ObserverEventHandler {
public:
    zelto::Ref<zelto::Animator> astronaut;  // may be empty: only the base's steps run

protected:
    void OnTrackingFound() override;
    void OnTrackingLost() override;

private:
    static constexpr const char* ANIMATION_IS_DRILLING = "IsDrilling";
};
