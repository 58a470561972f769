#include "zelto/ui/TextFinder.h"

#include <vector>

#include "zelto/Engine.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"
#include "zelto/render/Camera.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/Selectable.h"
#include "zelto/ui/Text.h"
#include "zelto/ui/TextLayout.h"

namespace zelto {

namespace {

struct Candidate {
    SceneObject* element = nullptr;
    Camera* camera = nullptr;
    int order = 0;
    int drawn = 0;                   // place in its root canvas's drawing order
    const Canvas* canvas = nullptr;  // its root canvas
    size_t rank = 0;  // place of its root canvas among the enabled ones
};

// True when a is over b, by the keys the UI's hit order uses.
bool Over(const Candidate& a, const Candidate& b) {
    const bool ao = a.camera == nullptr, bo = b.camera == nullptr;
    if (ao != bo) return ao;
    if (a.camera && b.camera && a.camera != b.camera && a.camera->depth != b.camera->depth)
        return a.camera->depth > b.camera->depth;
    if (a.order != b.order) return a.order > b.order;
    if (a.canvas == b.canvas && a.drawn != b.drawn) return a.drawn > b.drawn;
    return a.rank > b.rank;
}

SceneObject* ElementOf(TextGraphic& text) {
    SceneObject& own = text.sceneObject();
    if (own.FindComponent<Selectable>()) return &own;
    if (Transform* parent = own.transform().parent()) {
        SceneObject& up = parent->sceneObject();
        if (up.activeInTree() && up.FindComponent<Selectable>()) return &up;
    }
    return &own;
}

}  // namespace

SceneObject* FindElementShowingText(Engine& engine, std::string_view wanted) {
    Candidate best;
    std::vector<TextGraphic*> texts;
    const auto& canvases = Canvas::All(engine);
    for (size_t rank = 0; rank < canvases.size(); ++rank) {
        Canvas* root = canvases[rank];
        if (!root->activeAndEnabled() || !root->isOutermostCanvas()) continue;
        texts.clear();
        root->sceneObject().FindAllInSubtree(texts);
        // Depth first, parents before children: the order a canvas draws in.
        for (size_t drawn = 0; drawn < texts.size(); ++drawn) {
            TextGraphic* t = texts[drawn];
            if (!t->activeAndEnabled() || t->renderedColor().a <= 0) continue;
            if (ParseRichText(t->text, t->fontSize, t->color, t->richText).plainText != wanted) continue;
            Canvas* own = t->canvas();
            if (!own) continue;
            Candidate c{ElementOf(*t), root->castCamera(), own->renderOrder(), static_cast<int>(drawn), root, rank};
            if (!best.element || Over(c, best)) best = c;
        }
    }
    return best.element;
}

}  // namespace zelto
