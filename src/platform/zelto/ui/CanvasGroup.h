#pragma once
// CanvasGroup: alpha, interaction and pointer blocking for a whole subtree.

#include "zelto/Component.h"

namespace zelto {

class CanvasGroup : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void OnEnable() override;
    void OnDisable() override;

    // Whether the groups at and above an object let its graphics take hits / its
    // controls be used, and the alpha they give it.
    static bool BlocksRaycastsAt(const class GameObject& go);
    static bool InteractableAt(const class GameObject& go);
    static float AlphaAt(const class GameObject& go);
};

}  // namespace zelto
