#include "zelto/ui/CanvasGroup.h"

#include "zelto/GameObject.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/UiNodes.h"

namespace zelto {

void CanvasGroup::OnEnable() { UiNodes::At(gameObject()).group = this; }
void CanvasGroup::OnDisable() { UiNodes::Forget(gameObject(), this); }

namespace {
// Walks the enabled groups from an object up, stopping after one that ignores
// its parents or at a canvas with its own sorting.
template <class F>
void ForEachGroup(const GameObject& go, F&& fn) {
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
        const UiNode* n = UiNodes::Find(t->gameObject());
        if (n && n->group) {
            if (!fn(*n->group)) return;
            if (n->group->ignoreParentGroups) return;
        }
        if (n && n->canvas && n->canvas->enabled() && n->canvas->overrideSorting) return;
    }
}
}  // namespace

bool CanvasGroup::BlocksRaycastsAt(const GameObject& go) {
    bool blocks = true;
    ForEachGroup(go, [&](CanvasGroup& g) { return blocks = blocks && g.blocksRaycasts; });
    return blocks;
}

bool CanvasGroup::InteractableAt(const GameObject& go) {
    bool ok = true;
    ForEachGroup(go, [&](CanvasGroup& g) { return ok = ok && g.interactable; });
    return ok;
}

float CanvasGroup::AlphaAt(const GameObject& go) {
    float a = 1.0f;
    ForEachGroup(go, [&](CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

ZELTO_COMPONENT(CanvasGroup, "CanvasGroup") {
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace zelto
