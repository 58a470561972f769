/*
 * Drives the drone's three animator flags. A press sets scanning, laser and facing; a release
 * clears the first two, and OnExit clears all three after the base class's exit step.
 */
#include "content/Drone.h"

#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(Drone, "Drone") {
    t.Base<Augmentation>();
    // Takes an argument, so it is offered as an operation but has no entry in the method table.
    t.Operation("SetAnimationScanning", &Drone::SetAnimationScanning);
    t.Operation("HandleVirtualButtonPressed", &Drone::HandleVirtualButtonPressed);
    t.Operation("HandleVirtualButtonReleased", &Drone::HandleVirtualButtonReleased);
}

const MethodTable& Drone::Methods() {
    // Built on the first call and then kept, since callers compare tables by address.
    static const MethodTable table("Drone", &Augmentation::Methods(),
                                   {Method<&Drone::OnEnter>("OnEnter"), Method<&Drone::OnExit>("OnExit"),
                                    Method<&Drone::HandleVirtualButtonPressed>("HandleVirtualButtonPressed"),
                                    Method<&Drone::HandleVirtualButtonReleased>("HandleVirtualButtonReleased")});
    return table;
}

void Drone::OnEnter() { RaiseEnterEvent(); }

void Drone::OnExit() {
    Augmentation::OnExit();
    SetIsScanning(false);
    SetIsFacingObject(false);
    SetIsShowingLaser(false);
}

void Drone::SetAnimationScanning(bool value) {
    SetIsScanning(value);
    SetIsShowingLaser(value);
    if (value) SetIsFacingObject(true);
}

void Drone::HandleVirtualButtonReleased() {
    SetIsScanning(false);
    SetIsShowingLaser(false);
}
