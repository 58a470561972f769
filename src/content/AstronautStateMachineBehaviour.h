#pragma once
// The state behaviour of the astronaut's animator controller: its names are
// methods of Astronaut.

#include "content/AugmentationStateMachineBehaviour.h"

class AstronautStateMachineBehaviour : public AugmentationStateMachineBehaviour {
public:
    void DoStateEvent(zelto::Animator& animator, const std::string& methodName) override;
    std::type_index GetTargetType() const override;
};
