#pragma once
// A scene: a name, a path, a build index and its root objects.

#include <string>
#include <string_view>
#include <vector>

#include "zelto/SceneObject.h"

namespace zelto {

class Scene {
public:
    explicit Scene(std::string name, std::string path = {}, int buildIndex = -1)
        : mName(std::move(name)), mPath(std::move(path)), mBuildIndex(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return mName; }
    const std::string& path() const { return mPath; }
    int buildIndex() const { return mBuildIndex; }
    bool isLoaded() const { return mLoaded; }
    void SetLoaded(bool loaded) { mLoaded = loaded; }

    const std::vector<SceneObject*>& rootObjects() const { return mRoots; }
    int rootCount() const { return static_cast<int>(mRoots.size()); }

    // Searches in hierarchy order: depth first, each object before its children.
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (SceneObject* root : mRoots)
            if (auto* t = root->FindInSubtree<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void FindAll(std::vector<T*>& out, bool includeInactive = false) const {
        for (SceneObject* root : mRoots) root->FindAllInSubtree<T>(out, includeInactive);
    }
    // Finds an object by a path of names from a root ("Canvas/Menu/Start").
    SceneObject* Find(std::string_view path) const;

private:
    friend class Engine;
    friend class Transform;
    void AddRoot(SceneObject* go) { mRoots.push_back(go); }
    void RemoveRoot(SceneObject* go);

    std::string mName;
    std::string mPath;
    int mBuildIndex;
    bool mLoaded = true;
    std::vector<SceneObject*> mRoots;
};

}  // namespace zelto
