/*
 * Ties an object and its components together: each is registered in the engine's object table and
 * pointed back at its owner, and the engine is told about activity changes and added components.
 */
#include "zelto/SceneObject.h"

#include "zelto/Engine.h"

namespace zelto {

SceneObject::SceneObject(Engine& engine, std::string name, std::unique_ptr<Transform> transform) : mEngine(&engine) {
    SetName(std::move(name));
    Register(engine.objectTable());
    transform->Register(engine.objectTable());
    // The raw pointer is taken before ownership moves into mComponents, where the transform stays
    // first and so is destroyed last.
    mTransform = transform.get();
    mTransform->mSceneObject = this;
    mComponents.push_back(std::move(transform));
}

SceneObject::~SceneObject() {
    // Components go before the object, last added first.
    while (!mComponents.empty()) mComponents.pop_back();
}

void SceneObject::SetActive(bool active) {
    if (mSelfActive == active) return;
    mSelfActive = active;
    mEngine->OnActiveChanged(this);
}

void SceneObject::SetHeld(bool held) {
    if (mHeld == held) return;
    mHeld = held;
    mEngine->OnActiveChanged(this);
}

Component* SceneObject::Attach(std::unique_ptr<Component> component, uint8_t steps) {
    Component* raw = component.get();
    raw->Register(mEngine->objectTable());
    raw->mSceneObject = this;
    raw->mSteps = steps;
    mComponents.push_back(std::move(component));
    // Called last, once the component's owner and steps are set.
    mEngine->OnComponentAdded(raw);
    return raw;
}

}  // namespace zelto
