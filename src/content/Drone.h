#pragma once
// The drone of the mission scene: turns to face an object, scans it and
// shows a laser while its virtual button is pressed.

#include "content/Augmentation.h"

class Drone : public Augmentation {
public:
    void OnEnter() override;
    void OnExit() override;

    void SetAnimationScanning(bool value);
    void HandleVirtualButtonPressed() { SetAnimationScanning(true); }
    // The drone keeps facing the object.
    void HandleVirtualButtonReleased();

    static const MethodTable& Methods();
    const MethodTable& methods() const override { return Methods(); }

private:
    static constexpr const char* ANIMATION_IS_FACING_OBJECT = "IsFacingObject";
    static constexpr const char* ANIMATION_IS_SCANNING = "IsScanning";
    static constexpr const char* ANIMATION_IS_SHOWING_LASER = "IsShowingLaser";

    void SetIsFacingObject(bool value) { SetAnimatorBool(ANIMATION_IS_FACING_OBJECT, value); }
    void SetIsScanning(bool value) { SetAnimatorBool(ANIMATION_IS_SCANNING, value); }
    void SetIsShowingLaser(bool value) { SetAnimatorBool(ANIMATION_IS_SHOWING_LASER, value); }
};
