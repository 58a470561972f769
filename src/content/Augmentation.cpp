/*
 * Gives scene augmentations a common life cycle: OnEnter runs a second after the start, and OnExit
 * runs when Disable or Restore is called. Both are virtual, so a derived class adds its own steps.
 * The animator helpers all go through animator(), which finds the component when needed and lets
 * callers carry on without one.
 */
#include "content/Augmentation.h"

#include <vector>

#include "content/ContentTrace.h"
#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"
#include "zelto/physics/Collider.h"
#include "zelto/render/Renderer.h"

ZELTO_COMPONENT(Augmentation, "Augmentation") {
    t.Operation("Disable", &Augmentation::Disable);
    t.Operation("Restore", &Augmentation::Restore);
    t.Operation("SetRenderersEnabled", &Augmentation::SetRenderersEnabled);
    t.Operation("SetCollidersEnabled", &Augmentation::SetCollidersEnabled);
}

const MethodTable& Augmentation::Methods() {
    static const MethodTable table("Augmentation", nullptr,
                                   {Method<&Augmentation::Restore>("Restore"),
                                    Method<&Augmentation::OnEnter>("OnEnter"),
                                    Method<&Augmentation::OnExit>("OnExit"),
                                    Method<&Augmentation::Disable>("Disable")});
    return table;
}

// The name in the trace comes from the virtual methods(), so it is that of the derived class, such
// as Astronaut.
void Augmentation::OnStart() {
    mAnimator = FindComponent<zelto::Animator>();
    StartRoutine(WaitForThen(1.0f, [this] {
        OnEnter();
        contenttrace::Note(sceneObject(), "augmentation_entered", [this] {
            return zelto::Trace::Fields{{"type", std::string(methods().className())}};
        });
    }));
}

// The action is taken by value so that it lives in the coroutine's frame; a reference would dangle
// once OnStart has returned.
zelto::Routine Augmentation::WaitForThen(float waitSeconds, std::function<void()> action) {
    co_await zelto::WaitSeconds{waitSeconds};
    if (action) action();
}

void Augmentation::OnExit() {
    if (OnExitEvent) OnExitEvent();
}

void Augmentation::Disable() { OnExit(); }

void Augmentation::Restore() {
    // Comes before Rebind, so parameters an override clears, such as the astronaut's waving, are
    // written before the animator is rebound.
    OnExit();
    if (zelto::Animator* a = animator()) a->Rebind();
}

void Augmentation::SetRenderersEnabled(bool enable) {
    for (zelto::Renderer* r : FindAllInSubtree<zelto::Renderer>(true)) r->SetEnabled(enable);
}

void Augmentation::SetCollidersEnabled(bool enable) {
    for (zelto::Collider* c : FindAllInSubtree<zelto::Collider>(true)) c->SetEnabled(enable);
}

zelto::Animator* Augmentation::animator() {
    // Looked up again when empty, so an operation called before the start
    // step (or after an animator was added) still finds it.
    if (!mAnimator) mAnimator = FindComponent<zelto::Animator>();
    zelto::Animator* a = mAnimator.get();
    // Logged once per component, since the helpers may ask for the animator on every frame.
    if (!a && !mMissingAnimatorLogged) {
        mMissingAnimatorLogged = true;
        zelto::Log::Error(std::string(methods().className()) + " on '" + sceneObject().name() +
                          "' has no animator on its object: its animator parameters are not set.");
    }
    return a;
}

// False also stands for having no animator, so callers cannot tell the two apart.
bool Augmentation::GetAnimatorBool(std::string_view name) {
    zelto::Animator* a = animator();
    return a ? a->GetBool(name) : false;
}

void Augmentation::SetAnimatorBool(std::string_view name, bool value) {
    if (zelto::Animator* a = animator()) a->SetBool(name, value);
}

void Augmentation::SetAnimatorTrigger(std::string_view name) {
    if (zelto::Animator* a = animator()) a->SetTrigger(name);
}
