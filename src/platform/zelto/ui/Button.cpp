/*
 * Sends left taps through Press, which raises onClick while the button is active and interactable,
 * so scripted presses meet the same conditions.
 */
#include "zelto/ui/Button.h"

#include "zelto/TypeRegistry.h"

namespace zelto {

void Button::Press() {
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnTap(PointerState& e) {
    if (e.button != PointerState::ButtonSide::Left) return;
    Press();
}

ZELTO_COMPONENT(Button, "Button") {
    t.Base<Selectable>();
    t.Field("onClick", &Button::onClick);
    t.Operation("Press", &Button::Press);
}

}  // namespace zelto
