/*
 * Holds the components of one object and searches them by type, on the object itself, down its
 * subtree or up through its parents. The searches over several objects all rely on FindComponent
 * or FindComponents for each object and follow the transforms to reach the next. Component's own
 * search methods forward here, so both give the same results.
 */
#pragma once
// Scene objects: a name, an active flag, a layer, a transform and components.

#include <memory>
#include <string>
#include <vector>

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/Transform.h"

namespace zelto {

class Scene;
class Engine;

class SceneObject : public Object {
public:
    ~SceneObject() override;


    Transform& transform() const { return *mTransform; }
    Scene* scene() const { return mScene; }
    Engine& engine() const { return *mEngine; }

    bool selfActive() const { return mSelfActive; }
    bool activeInTree() const { return mActiveInTree; }
    void SetActive(bool active);

    int layer = 0;
    std::string tag = "NoTag";

    // --- components ---
    template <class T, class... Args>
    T* Attach(Args&&... args) {
        // The raw pointer is kept because ownership moves to the overload below, which stores the
        // component and informs the engine. StepsOf needs the concrete type, known only here.
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), Component::StepsOf<T>());
        return raw;
    }
    // For factories that know the steps of the concrete type.
    Component* Attach(std::unique_ptr<Component> component, uint8_t steps);

    // Returns the first match in the order of attachment, or null. The cast also matches base
    // classes and interfaces, and components being destroyed are passed over.
    template <class T>
    T* FindComponent() const {
        for (auto& c : mComponents)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->mDestroying) return t;
        return nullptr;
    }
    // Appends without clearing, which lets FindAllInSubtree gather many objects into one vector.
    template <class T>
    void FindComponents(std::vector<T*>& out) const {
        for (auto& c : mComponents)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->mDestroying) out.push_back(t);
    }
    template <class T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> out;
        FindComponents(out);
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* FindInSubtree(bool includeInactive = false) const {
        // An inactive object ends the search of its whole branch, not just of itself.
        if (!includeInactive && !mActiveInTree) return nullptr;
        if (auto* t = FindComponent<T>()) return t;
        for (int i = 0; i < mTransform->childCount(); ++i)
            if (auto* t = mTransform->GetChild(i)->sceneObject().FindInSubtree<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void FindAllInSubtree(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !mActiveInTree) return;
        FindComponents(out);
        for (int i = 0; i < mTransform->childCount(); ++i)
            mTransform->GetChild(i)->sceneObject().FindAllInSubtree<T>(out, includeInactive);
    }
    template <class T>
    std::vector<T*> FindAllInSubtree(bool includeInactive = false) const {
        std::vector<T*> out;
        FindAllInSubtree(out, includeInactive);
        return out;
    }
    // This object first, then its parents.
    template <class T>
    T* FindInAncestors(bool includeInactive = false) const {
        // Inactive objects are skipped but the climb goes on, so a search from an inactive child
        // can still find a component on its active parent.
        for (const Transform* t = mTransform; t; t = t->parent()) {
            const SceneObject& go = t->sceneObject();
            if (!includeInactive && !go.mActiveInTree) continue;
            if (auto* c = go.FindComponent<T>()) return c;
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
    // Private, so objects are created through the friend classes; the transform must not be null.
    SceneObject(Engine& engine, std::string name, std::unique_ptr<Transform> transform);

    Engine* mEngine = nullptr;
    Scene* mScene = nullptr;
    // Not owned through this pointer; the entry in mComponents owns it.
    Transform* mTransform = nullptr;  // also mComponents[0]
    std::vector<std::unique_ptr<Component>> mComponents;
    bool mSelfActive = true;
    // Starts false although mSelfActive starts true, so a new object is not found by active-only
    // searches until this is set.
    bool mActiveInTree = false;
    bool mHeld = false;
    bool mDestroyRequested = false;
    bool mDestroying = false;
    size_t mOwnerIndex = 0;  // place in the engine's ownership list
};

// --- Component forwards ---
template <class T> T* Component::FindComponent() const { return mSceneObject->FindComponent<T>(); }
// Defined here because the body needs the complete SceneObject. The owner is set by Attach, so
// these searches cannot be used in a component's constructor.
template <class T> T* Component::FindInSubtree(bool includeInactive) const {
    return mSceneObject->FindInSubtree<T>(includeInactive);
}
template <class T> T* Component::FindInAncestors(bool includeInactive) const {
    return mSceneObject->FindInAncestors<T>(includeInactive);
}
template <class T> std::vector<T*> Component::FindAllInSubtree(bool includeInactive) const {
    return mSceneObject->FindAllInSubtree<T>(includeInactive);
}

}  // namespace zelto
