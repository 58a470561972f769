#pragma once
// The state behaviour of the astronaut's animator controller: its names are
// methods of Astronaut.

#include "content/AugmentationStateMachineBehaviour.h"
#include "zelto/Object.h"

class Astronaut;

class AstronautStateMachineBehaviour : public AugmentationStateMachineBehaviour {
public:
    void DoStateEvent(zelto::Animator& animator, const std::string& methodName) override;
    std::type_index GetTargetType() const override;

private:
    // The astronaut last found on the animated object. Every animator has its
    // own behaviours, so this saves the search of the object's components on
    // every frame an update name runs; a destroyed one reads as none and is
    // looked up again.
    zelto::Ref<Astronaut> mAstronaut;
};
