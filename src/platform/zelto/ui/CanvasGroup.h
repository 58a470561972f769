#pragma once
// CanvasGroup: alpha, interaction and pointer blocking for a whole subtree.

#include "zelto/Component.h"

namespace zelto {

class CanvasGroup : public SwitchableComponent {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksInput = true;
    bool ignoresOuterGroups = false;

    void OnEnable() override;
    void OnDisable() override;

    // Whether the groups at and above an object let its graphics take hits / its
    // controls be used, and the alpha they give it.
    static bool BlocksInputAt(const class SceneObject& go);
    static bool InteractableAt(const class SceneObject& go);
    static float AlphaAt(const class SceneObject& go);
};

}  // namespace zelto
