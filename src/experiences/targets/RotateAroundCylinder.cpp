/*
 * The animator is posed once in OnStart; after that OnUpdate moves the object by one small orbit
 * step per frame.
 */
#include "experiences/targets/RotateAroundCylinder.h"

#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(RotateAroundCylinder, "RotateAroundCylinder") {}

void RotateAroundCylinder::OnStart() {
    mDroneAnimator = FindComponent<zelto::Animator>();
    if (zelto::Animator* a = mDroneAnimator.get()) {
        a->SetBool("IsFacingObject", true);
        a->SetBool("IsShowingLaser", true);
        a->SetBool("IsScanning", true);
    }
}

void RotateAroundCylinder::OnUpdate() {
    zelto::Transform* parent = transform().parent();
    if (!parent) {
        if (!mNoParentWarned)
            zelto::Log::Warning("RotateAroundCylinder on '" + sceneObject().name() +
                                "' has no parent to circle; it stays where it is.");
        mNoParentWarned = true;
        return;
    }
    // Frame time makes the speed independent of the frame rate: 0.02 s gives -1.2 degrees. The
    // parent's pose is read anew here, so the circle follows a moving target.
    transform().OrbitAround(parent->position(), parent->up(), ROTATION_SPEED * engine().time().frameTime());
}
