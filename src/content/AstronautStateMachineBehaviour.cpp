/*
 * Turns a method name from an animator state into a call on the Astronaut of the animated object.
 */
#include "content/AstronautStateMachineBehaviour.h"

#include "content/Astronaut.h"
#include "zelto/SceneObject.h"

ZELTO_STATE_BEHAVIOUR(AstronautStateMachineBehaviour, "AstronautStateMachineBehaviour") {
    t.Field("OnEnterMethodName", &AstronautStateMachineBehaviour::OnEnterMethodName);
    t.Field("OnUpdateMethodName", &AstronautStateMachineBehaviour::OnUpdateMethodName);
    t.Field("OnExitMethodName", &AstronautStateMachineBehaviour::OnExitMethodName);
}

void AstronautStateMachineBehaviour::DoStateEvent(zelto::Animator& animator, const std::string& methodName) {
    Astronaut* astronaut = mAstronaut.get();
    // The kept reference is used again only if it is still alive and sits on the object being
    // animated; otherwise the component is searched for anew.
    if (!astronaut || &astronaut->sceneObject() != &animator.sceneObject()) {
        astronaut = animator.sceneObject().FindComponent<Astronaut>();
        mAstronaut = astronaut;
    }
    if (!astronaut) return;
    Action<Astronaut> action = GetMethod<Astronaut>(*astronaut, methodName);
    // A name that yields no method is passed over silently.
    if (!action) return;
    action(*astronaut);
}

std::type_index AstronautStateMachineBehaviour::GetTargetType() const { return typeid(Astronaut); }
