#include "shell/Rotacionar.h"

#include "zelto/Input.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(Rotacionar, "Rotacionar") {}

void Rotacionar::OnUpdate() {
    const zelto::Input& input = zelto::Input::Of(engine());
    if (input.fingerCount() == 0) return;
    const zelto::Touch touch = input.TouchAt(0);
    if (touch.phase != zelto::FingerPhase::Moving) return;
    const float dt = engine().time().frameTime();
    // A horizontal drag turns about world X and a vertical one about world Y.
    transform().Rotate(touch.movement.x * DEGREES_PER_PIXEL_SECOND * dt,
                       touch.movement.y * DEGREES_PER_PIXEL_SECOND * dt, 0.0f, zelto::Space::World);
}
