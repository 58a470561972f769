#include "zelto/Scene.h"

#include <algorithm>
#include <iterator>

namespace zelto {

void Scene::RemoveRoot(SceneObject* go) {
    // From the end: a scene is emptied last root first, which then costs no search.
    auto it = std::find(mRoots.rbegin(), mRoots.rend(), go);
    if (it != mRoots.rend()) mRoots.erase(std::next(it).base());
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
