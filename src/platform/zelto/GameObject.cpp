/*
 * Ties components to their owner and reports changes to the engine: a flag or a component is
 * stored first and announced afterwards, so the engine's callback sees the new state, and setting
 * a flag to the value it has announces nothing.
 */
#include "zelto/GameObject.h"

#include "zelto/Engine.h"

namespace zelto {

GameObject::GameObject(Engine& engine, std::string name, std::unique_ptr<Transform> transform) : mEngine(&engine) {
    SetName(std::move(name));
    // The raw pointer is taken before the move below empties `transform`. As the first component
    // pushed, the transform is also the last one the destructor pops.
    mTransform = transform.get();
    mTransform->mGameObject = this;
    mComponents.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Components go before the object, last added first.
    while (!mComponents.empty()) mComponents.pop_back();
}

GameObject* GameObject::Create(std::string name) { return Engine::Current().CreateGameObject(std::move(name)); }

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Engine::Current().CreateGameObject(std::move(name), parent);
}

void GameObject::SetActive(bool active) {
    if (mActiveSelf == active) return;
    mActiveSelf = active;
    mEngine->OnActiveChanged(this);
}

void GameObject::SetHeld(bool held) {
    if (mHeld == held) return;
    mHeld = held;
    mEngine->OnActiveChanged(this);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component, uint8_t steps) {
    Component* raw = component.get();
    raw->mGameObject = this;
    raw->mSteps = steps;
    mComponents.push_back(std::move(component));
    mEngine->OnComponentAdded(raw);
    return raw;
}

}  // namespace zelto
