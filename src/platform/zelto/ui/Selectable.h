/*
 * Declares the common part of controls: the event receivers, the flags they set and the colours
 * shown for each state. Derived controls such as Slider add their own behaviour on top of the
 * handlers here. The state is worked out on demand and not stored, so it cannot fall out of step
 * with the flags.
 */
#pragma once
// Selectable: the base of controls. Interactable when its own flag and the
// canvas groups above allow; tints its target graphic by state.

#include <vector>

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/ui/EventHandlers.h"

namespace zelto {

class Graphic;

struct StateColors {
    Color normalColor = Color::white();
    Color hoverColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorScale = 1.0f;
    // Passed to the graphic's fade for changes that are not instant.
    float fadeDuration = 0.1f;
};

class Selectable : public SwitchableComponent,
                   public PressReceiver,
                   public ReleaseReceiver,
                   public HoverStartReceiver,
                   public HoverEndReceiver,
                   public SelectionGainReceiver,
                   public SelectionLossReceiver {
public:
    // None leaves the target graphic's colour alone.
    enum class StateLook { None, Tint };
    enum class ControlState { Normal, Hovered, Pressed, Selected, Disabled };

    // The control's own switch only; ask IsInteractable() for the answer that includes the groups
    // above.
    bool interactable = true;
    StateLook transition = StateLook::Tint;
    StateColors colors;
    Ref<Graphic> tintTarget;

    bool IsInteractable() const;
    bool IsActive() const { return activeAndEnabled(); }
    void SetInteractable(bool value);
    ControlState controlState() const;
    // Makes this the event system's selection.
    void Select();

    // The engine's enabled selectables, in the order they were enabled.
    static const std::vector<Selectable*>& allLive(Engine& engine);

    void OnCreate() override;
    // An override has to call this version, as Slider does, or the control is left out of
    // allLive().
    void OnEnable() override;
    void OnDisable() override;

    void OnPress(PointerState& info) override;
    void OnRelease(PointerState& info) override;
    void OnHoverStart(PointerState& info) override;
    void OnHoverEnd(PointerState& info) override;
    void OnSelectionGained(UiEventInfo& info) override;
    void OnSelectionLost(UiEventInfo& info) override;

protected:
    void ShowState(bool instant);

private:
    // Run-time flags, independent of one another and reset on disabling.
    bool mPointerInside = false;
    bool mPointerDown = false;
    bool mHasSelection = false;
};

}  // namespace zelto

#include "zelto/TypeRegistry.h"
ZELTO_DECLARE_RECORD(zelto::StateColors)
