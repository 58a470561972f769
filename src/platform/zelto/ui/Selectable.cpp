#include "zelto/ui/Selectable.h"

#include <algorithm>

#include "zelto/TypeRegistry.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/EventSystem.h"
#include "zelto/ui/Graphic.h"

namespace zelto {

namespace {
std::vector<Selectable*>& Live() {
    static std::vector<Selectable*> s;
    return s;
}
}  // namespace

const std::vector<Selectable*>& Selectable::allSelectables() { return Live(); }

Selectable::~Selectable() { std::erase(Live(), this); }

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::InteractableAt(gameObject()); }

void Selectable::SetInteractable(bool value) {
    if (interactable == value) return;
    interactable = value;
    if (!value && EventSystem::current() && EventSystem::current()->currentSelectedGameObject() == &gameObject())
        EventSystem::current()->SetSelectedGameObject(nullptr);
    DoStateTransition(false);
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (mPointerDown) return SelectionState::Pressed;
    if (mHasSelection) return SelectionState::Selected;
    if (mPointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(&gameObject());
}

void Selectable::OnCreate() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    auto& l = Live();
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &gameObject())
        mHasSelection = true;
    DoStateTransition(true);
}

void Selectable::OnDisable() {
    std::erase(Live(), this);
    mPointerInside = mPointerDown = mHasSelection = false;
    DoStateTransition(true);
}

void Selectable::DoStateTransition(bool instant) {
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic.get();
    if (!g || !g->gameObject().activeInHierarchy()) return;
    Color c = colors.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal: c = colors.normalColor; break;
        case SelectionState::Highlighted: c = colors.highlightedColor; break;
        case SelectionState::Pressed: c = colors.pressedColor; break;
        case SelectionState::Selected: c = colors.selectedColor; break;
        case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0.0f : colors.fadeDuration, true, true);
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    if (IsInteractable()) Select();
    mPointerDown = true;
    DoStateTransition(false);
}
void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    mPointerDown = false;
    DoStateTransition(false);
}
void Selectable::OnPointerEnter(PointerEventData&) {
    mPointerInside = true;
    DoStateTransition(false);
}
void Selectable::OnPointerExit(PointerEventData&) {
    mPointerInside = false;
    DoStateTransition(false);
}
void Selectable::OnSelect(BaseEventData&) {
    mHasSelection = true;
    DoStateTransition(false);
}
void Selectable::OnDeselect(BaseEventData&) {
    mHasSelection = false;
    DoStateTransition(false);
}

ZELTO_ENUM(Selectable::Transition, "Selectable.Transition",
           {{"None", Selectable::Transition::None}, {"ColorTint", Selectable::Transition::ColorTint}});

ZELTO_RECORD(ColorBlock, "ColorBlock") {
    t.Field("normalColor", &ColorBlock::normalColor);
    t.Field("highlightedColor", &ColorBlock::highlightedColor);
    t.Field("pressedColor", &ColorBlock::pressedColor);
    t.Field("selectedColor", &ColorBlock::selectedColor);
    t.Field("disabledColor", &ColorBlock::disabledColor);
    t.Field("colorMultiplier", &ColorBlock::colorMultiplier);
    t.Field("fadeDuration", &ColorBlock::fadeDuration);
}

ZELTO_COMPONENT(Selectable, "Selectable") {
    t.Field("interactable", &Selectable::interactable);
    t.Field("transition", &Selectable::transition);
    t.Field("colors", &Selectable::colors);
    t.Field("targetGraphic", &Selectable::targetGraphic);
    t.Operation("SetInteractable", &Selectable::SetInteractable);
    t.Operation("Select", &Selectable::Select);
}

}  // namespace zelto
