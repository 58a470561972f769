#pragma once
// Internal: the UI parts of each game object, found by the object's table
// index, so that walking a canvas tree needs no component searches.

#include <vector>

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
    static const UiNode* Find(const SceneObject& go) {
        auto& n = Nodes();
        uint32_t i = go.handle().index;
        if (i >= n.size() || !(n[i].object == go.handle())) return nullptr;
        return &n[i];
    }
    static UiNode& At(const SceneObject& go) {
        auto& n = Nodes();
        uint32_t i = go.handle().index;
        if (i >= n.size()) n.resize(i + 64);
        if (!(n[i].object == go.handle())) n[i] = UiNode{go.handle()};
        return n[i];
    }
    static void Forget(const SceneObject& go, Graphic* g) {
        if (UiNode* n = Mutable(go); n && n->graphic == g) n->graphic = nullptr;
    }
    static void Forget(const SceneObject& go, CanvasGroup* g) {
        if (UiNode* n = Mutable(go); n && n->group == g) n->group = nullptr;
    }
    static void Forget(const SceneObject& go, Canvas* c) {
        if (UiNode* n = Mutable(go); n && n->canvas == c) n->canvas = nullptr;
    }

private:
    static UiNode* Mutable(const SceneObject& go) { return const_cast<UiNode*>(Find(go)); }
    static std::vector<UiNode>& Nodes() {
        static std::vector<UiNode> nodes;
        return nodes;
    }
};

}  // namespace zelto
