#pragma once
// Internal: the UI parts of each scene object, found by the object's table
// index, so that walking a canvas tree needs no component searches. One
// table per engine, made on first use.

#include <memory>
#include <vector>

#include "zelto/Engine.h"
#include "zelto/SceneObject.h"

namespace zelto {

class Graphic;
class Canvas;
class CanvasGroup;

struct UiNode {
    Handle object;
    Graphic* graphic = nullptr;  // enabled graphic
    CanvasGroup* group = nullptr;  // enabled group
    Canvas* canvas = nullptr;  // any canvas component (a disabled one hides its subtree)
};

class UiNodes {
public:
    static UiNodes& Of(Engine& engine) {
        if (UiNodes* nodes = engine.Get<UiNodes>()) return *nodes;
        return engine.Set(std::make_shared<UiNodes>());
    }

    const UiNode* Find(const SceneObject& go) const {
        uint32_t i = go.handle().index;
        if (i >= mNodes.size() || !(mNodes[i].object == go.handle())) return nullptr;
        return &mNodes[i];
    }
    UiNode& At(const SceneObject& go) {
        uint32_t i = go.handle().index;
        if (i >= mNodes.size()) mNodes.resize(i + 64);
        if (!(mNodes[i].object == go.handle())) mNodes[i] = UiNode{go.handle()};
        return mNodes[i];
    }
    void Forget(const SceneObject& go, Graphic* g) {
        if (UiNode* n = Mutable(go); n && n->graphic == g) n->graphic = nullptr;
    }
    void Forget(const SceneObject& go, CanvasGroup* g) {
        if (UiNode* n = Mutable(go); n && n->group == g) n->group = nullptr;
    }
    void Forget(const SceneObject& go, Canvas* c) {
        if (UiNode* n = Mutable(go); n && n->canvas == c) n->canvas = nullptr;
    }

private:
    UiNode* Mutable(const SceneObject& go) { return const_cast<UiNode*>(Find(go)); }
    std::vector<UiNode> mNodes;
};

}  // namespace zelto
