#pragma once
// Sits on the drone that circles a cylinder target: at start it puts the
// drone's animator into its scanning pose, and each frame it turns the drone
// about the axis through its parent's position along the parent's up
// direction, 60 degrees a second in the negative sense. The turn moves the
// drone on its circle and turns it with it, so it keeps facing the cylinder
// the same way. Without a parent there is no centre to circle: a warning,
// once, and the drone stays where it is.

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/anim/Animator.h"

class RotateAroundCylinder : public zelto::Component {
public:
    static constexpr float ROTATION_SPEED = -60.0f;  // degrees per second

    void OnStart() override;
    void OnUpdate() override;

private:
    zelto::Ref<zelto::Animator> mDroneAnimator;
    bool mNoParentWarned = false;
};
