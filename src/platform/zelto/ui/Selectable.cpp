/*
 * Turns pointer and selection events into a single control state and fades the target graphic to
 * that state's colour. Each event handler updates one flag and calls ShowState(), which asks
 * controlState() for the winning state. The selection itself belongs to the EventSystem;
 * mHasSelection follows it through the gained and lost events. Enabling and disabling also keep
 * the engine's list of live controls current.
 */
#include "zelto/ui/Selectable.h"

#include "zelto/EnabledList.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/EventSystem.h"
#include "zelto/ui/Graphic.h"

namespace zelto {

const std::vector<Selectable*>& Selectable::allLive(Engine& engine) {
    return EnabledList<Selectable>::Of(engine).items();
}

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::InteractableAt(sceneObject()); }

void Selectable::SetInteractable(bool value) {
    if (interactable == value) return;
    // Set before the selection is dropped, so a repaint during that step already sees the control
    // as disabled.
    interactable = value;
    if (EventSystem* es = EventSystem::current(engine()); !value && es && es->selection() == &sceneObject())
        es->SetSelection(nullptr);
    ShowState(false);
}

// Several flags can hold at once and the first match wins. After a click with the pointer still
// over the control, it is both selected and hovered and shows as Selected.
Selectable::ControlState Selectable::controlState() const {
    if (!IsInteractable()) return ControlState::Disabled;
    if (mPointerDown) return ControlState::Pressed;
    if (mHasSelection) return ControlState::Selected;
    if (mPointerInside) return ControlState::Hovered;
    return ControlState::Normal;
}

void Selectable::Select() {
    if (EventSystem* es = EventSystem::current(engine())) es->SetSelection(&sceneObject());
}

void Selectable::OnCreate() {
    // A target that is already assigned is kept.
    if (!tintTarget) tintTarget = FindComponent<Graphic>();
}

void Selectable::OnEnable() {
    EnabledList<Selectable>::Of(engine()).Add(this);
    // The flag was cleared on disabling, so it is read back here in case this object is the
    // current selection.
    if (EventSystem* es = EventSystem::current(engine()); es && es->selection() == &sceneObject())
        mHasSelection = true;
    ShowState(true);
}

void Selectable::OnDisable() {
    EnabledList<Selectable>::Of(engine()).Remove(this);
    // Cleared so that a press or hover cut short by disabling does not reappear when the control
    // is enabled again.
    mPointerInside = mPointerDown = mHasSelection = false;
    ShowState(true);
}

void Selectable::ShowState(bool instant) {
    if (transition != StateLook::Tint) return;
    Graphic* g = tintTarget.get();
    // Nothing is faded on a missing target or one that is inactive in the tree; enabling the
    // control paints it again.
    if (!g || !g->sceneObject().activeInTree()) return;
    Color c = colors.normalColor;
    switch (controlState()) {
        case ControlState::Normal: c = colors.normalColor; break;
        case ControlState::Hovered: c = colors.hoverColor; break;
        case ControlState::Pressed: c = colors.pressedColor; break;
        case ControlState::Selected: c = colors.selectedColor; break;
        case ControlState::Disabled: c = colors.disabledColor; break;
    }
    // An instant change is a fade of zero length.
    g->FadeColorTo(c * colors.colorScale, instant ? 0.0f : colors.fadeDuration, true, true);
}

void Selectable::OnPress(PointerState& e) {
    if (e.button != PointerState::ButtonSide::Left) return;
    // Select() does not set mHasSelection itself; that is left to OnSelectionGained().
    if (IsInteractable()) Select();
    // Recorded even when not interactable; controlState() still reports Disabled first.
    mPointerDown = true;
    ShowState(false);
}
void Selectable::OnRelease(PointerState& e) {
    if (e.button != PointerState::ButtonSide::Left) return;
    mPointerDown = false;
    ShowState(false);
}
void Selectable::OnHoverStart(PointerState&) {
    mPointerInside = true;
    ShowState(false);
}
void Selectable::OnHoverEnd(PointerState&) {
    mPointerInside = false;
    ShowState(false);
}
void Selectable::OnSelectionGained(UiEventInfo&) {
    mHasSelection = true;
    ShowState(false);
}
void Selectable::OnSelectionLost(UiEventInfo&) {
    mHasSelection = false;
    ShowState(false);
}

ZELTO_ENUM(Selectable::StateLook, "Selectable.StateLook",
           {{"None", Selectable::StateLook::None}, {"Tint", Selectable::StateLook::Tint}});

ZELTO_RECORD(StateColors, "StateColors") {
    t.Field("normalColor", &StateColors::normalColor);
    t.Field("hoverColor", &StateColors::hoverColor);
    t.Field("pressedColor", &StateColors::pressedColor);
    t.Field("selectedColor", &StateColors::selectedColor);
    t.Field("disabledColor", &StateColors::disabledColor);
    t.Field("colorScale", &StateColors::colorScale);
    t.Field("fadeDuration", &StateColors::fadeDuration);
}

ZELTO_COMPONENT(Selectable, "Selectable") {
    // Writing this field changes the flag alone, while the SetInteractable operation also drops
    // the selection and repaints.
    t.Field("interactable", &Selectable::interactable);
    t.Field("transition", &Selectable::transition);
    t.Field("colors", &Selectable::colors);
    t.Field("tintTarget", &Selectable::tintTarget);
    t.Operation("SetInteractable", &Selectable::SetInteractable);
    t.Operation("Select", &Selectable::Select);
}

}  // namespace zelto
