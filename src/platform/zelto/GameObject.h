#pragma once
// Game objects: a name, an active flag, a layer, a transform and components.

#include <memory>
#include <string>
#include <vector>

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/Transform.h"

namespace zelto {

class Scene;
class Engine;

class GameObject : public Object {
public:
    ~GameObject() override;

    // Creates an object at the root of the engine's active scene.
    static GameObject* Create(std::string name = "GameObject");
    // Creates an object under a parent (keeping local values as given).
    static GameObject* Create(std::string name, Transform* parent);

    Transform& transform() const { return *mTransform; }
    Scene* scene() const { return mScene; }
    Engine& engine() const { return *mEngine; }

    bool activeSelf() const { return mActiveSelf; }
    bool activeInHierarchy() const { return mActiveInHierarchy; }
    void SetActive(bool active);

    int layer = 0;
    std::string tag = "Untagged";

    // --- components ---
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AddComponent(std::move(c), Component::StepsOf<T>());
        return raw;
    }
    // For factories that know the steps of the concrete type.
    Component* AddComponent(std::unique_ptr<Component> component, uint8_t steps);

    template <class T>
    T* GetComponent() const {
        for (auto& c : mComponents)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->mDestroying) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : mComponents)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->mDestroying) out.push_back(t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !mActiveInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (int i = 0; i < mTransform->childCount(); ++i)
            if (auto* t = mTransform->GetChild(i)->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !mActiveInHierarchy) return;
        GetComponents(out);
        for (int i = 0; i < mTransform->childCount(); ++i)
            mTransform->GetChild(i)->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    // This object first, then its parents.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = mTransform; t; t = t->parent()) {
            const GameObject& go = t->gameObject();
            if (!includeInactive && !go.mActiveInHierarchy) continue;
            if (auto* c = go.GetComponent<T>()) return c;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return mComponents; }

    // Held roots stay out of the lifecycle while a loader or a clone fills them.
    void SetHeld(bool held);
    bool held() const { return mHeld; }
    bool destroyRequested() const { return mDestroyRequested; }

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    friend class Lifecycle;
    GameObject(Engine& engine, std::string name, std::unique_ptr<Transform> transform);

    Engine* mEngine = nullptr;
    Scene* mScene = nullptr;
    Transform* mTransform = nullptr;  // also mComponents[0]
    std::vector<std::unique_ptr<Component>> mComponents;
    bool mActiveSelf = true;
    bool mActiveInHierarchy = false;
    bool mHeld = false;
    bool mDestroyRequested = false;
    bool mDestroying = false;
    size_t mOwnerIndex = 0;  // place in the engine's ownership list
};

// --- Component forwards ---
template <class T> T* Component::GetComponent() const { return mGameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return mGameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
    return mGameObject->GetComponentInParent<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return mGameObject->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace zelto
