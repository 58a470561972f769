#pragma once
// The oxygen tank of the mission scene: shows a detail view while its
// virtual button is pressed.

#include "content/Augmentation.h"

namespace zelto {
template <class T>
class TypeBuilder;
}

class OxygenTank : public Augmentation {
public:
    void OnEnter() override;

    void ShowDetail() { SetIsDetailOn(true); }
    void HideDetail() { SetIsDetailOn(false); }
    void HandleVirtualButtonPressed() { SetIsDetailOn(true); }
    void HandleVirtualButtonReleased() { SetIsDetailOn(false); }

    static const MethodTable& Methods();
    const MethodTable& methods() const override { return Methods(); }
    // Registration: also offers the private DoEnter to editor bindings.
    static void Describe(zelto::TypeBuilder<OxygenTank>& t);

private:
    static constexpr const char* ANIMATION_IS_DETAIL_ON = "IsDetailOn";
    static constexpr const char* ANIMATION_DO_ENTER = "DoEnter";

    void SetIsDetailOn(bool value) { SetAnimatorBool(ANIMATION_IS_DETAIL_ON, value); }
    void DoEnter() { SetAnimatorTrigger(ANIMATION_DO_ENTER); }
};
