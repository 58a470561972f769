#pragma once
// The base of animated content (the astronaut, the drone, the oxygen tank):
// it drives the animator on its own object, runs its enter step one second
// after it starts, and offers exit, restore and switching of its renderers
// and colliders. Its parameterless methods are listed in a method table so
// that animator states can call them by name.

#include <functional>
#include <string>
#include <string_view>

#include "content/MethodTable.h"
#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/Routine.h"
#include "zelto/anim/Animator.h"

class Augmentation : public zelto::Component {
public:
    // Hooks for scene wiring; they start as callbacks that do nothing.
    std::function<void()> OnEnterEvent = [] {};
    std::function<void()> OnExitEvent = [] {};

    void OnStart() override;

    virtual void Restore();
    virtual void OnEnter() {}
    virtual void OnExit();
    virtual void SetRenderersEnabled(bool enable);
    virtual void SetCollidersEnabled(bool enable);

    void Disable();
    zelto::Routine WaitForThen(float waitSeconds, std::function<void()> action);

    // The methods animator states may call on this class, and on the object's own class.
    static const MethodTable& Methods();
    virtual const MethodTable& methods() const { return Methods(); }

protected:
    // The animator on this object. Without one, every write below is skipped
    // and every read is false, and the first such call logs an error.
    zelto::Animator* animator();
    bool GetAnimatorBool(std::string_view name);
    void SetAnimatorBool(std::string_view name, bool value);
    void SetAnimatorTrigger(std::string_view name);
    void RaiseEnterEvent() {
        if (OnEnterEvent) OnEnterEvent();
    }

    zelto::Ref<zelto::Animator> mAnimator;

private:
    bool mMissingAnimatorLogged = false;
};
