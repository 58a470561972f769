#pragma once
// Selectable: the base of controls. Interactable when its own flag and the
// canvas groups above allow; tints its target graphic by state.

#include <vector>

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/ui/EventHandlers.h"

namespace zelto {

class Graphic;

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;

    ~Selectable() override;

    bool IsInteractable() const;
    bool IsActive() const { return isActiveAndEnabled(); }
    void SetInteractable(bool value);
    SelectionState currentSelectionState() const;
    // Makes this the event system's selection.
    void Select();

    static const std::vector<Selectable*>& allSelectables();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

protected:
    void DoStateTransition(bool instant);

private:
    bool mPointerInside = false;
    bool mPointerDown = false;
    bool mHasSelection = false;
};

}  // namespace zelto

#include "zelto/TypeRegistry.h"
ZELTO_DECLARE_RECORD(zelto::ColorBlock)
