/*
 * Answers, for an object, whether the groups at and above it let it take pointer hits and be used,
 * and what alpha they leave it. Enabled groups register themselves in the engine's UiNodes, and
 * each query walks from the object up its parents, reading that table instead of searching
 * components.
 */
#include "zelto/ui/CanvasGroup.h"

#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/UiNodes.h"

namespace zelto {

void CanvasGroup::OnEnable() { UiNodes::Of(engine()).At(sceneObject()).group = this; }
void CanvasGroup::OnDisable() { UiNodes::Of(engine()).Forget(sceneObject(), this); }

namespace {
// Walks the enabled groups from an object up, stopping after one that ignores
// its parents or at a canvas with its own sorting.
template <class F>
void ForEachGroup(const SceneObject& go, F&& fn) {
    const UiNodes& nodes = UiNodes::Of(go.engine());
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
        const UiNode* n = nodes.Find(t->sceneObject());
        if (n && n->group) {
            if (!fn(*n->group)) return;
            if (n->group->ignoresOuterGroups) return;
        }
        // Tested after the group, so a group on the same object as the canvas with its own order
        // still counts, while groups further up do not.
        if (n && n->canvas && n->canvas->enabled() && n->canvas->ownStackOrder) return;
    }
}
}  // namespace

bool CanvasGroup::BlocksInputAt(const SceneObject& go) {
    bool blocks = true;
    ForEachGroup(go, [&](CanvasGroup& g) { return blocks = blocks && g.blocksInput; });
    return blocks;
}

bool CanvasGroup::InteractableAt(const SceneObject& go) {
    bool ok = true;
    ForEachGroup(go, [&](CanvasGroup& g) { return ok = ok && g.interactable; });
    return ok;
}

float CanvasGroup::AlphaAt(const SceneObject& go) {
    float a = 1.0f;
    // Alphas multiply, so two nested groups at 0.5 give 0.25. The walk goes on even after an alpha
    // of 0.
    ForEachGroup(go, [&](CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

ZELTO_COMPONENT(CanvasGroup, "CanvasGroup") {
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksInput", &CanvasGroup::blocksInput);
    t.Field("ignoresOuterGroups", &CanvasGroup::ignoresOuterGroups);
}

}  // namespace zelto
