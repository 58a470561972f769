#include "zelto/Scene.h"

#include <algorithm>

namespace zelto {

void Scene::RemoveRoot(SceneObject* go) {
    auto it = std::find(mRoots.begin(), mRoots.end(), go);
    if (it != mRoots.end()) mRoots.erase(it);
}

SceneObject* Scene::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (SceneObject* root : mRoots) {
        if (root->name() != first || root->destroyRequested()) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->sceneObject();
    }
    return nullptr;
}

}  // namespace zelto
