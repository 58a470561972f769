/*
 * Keeps an on/off value, fades the check graphic to match it and raises the event on request. Taps
 * and both setters end in Set, which ignores an unchanged value.
 */
#include "zelto/ui/Toggle.h"

#include "zelto/TypeRegistry.h"
#include "zelto/ui/Graphic.h"

namespace zelto {

void Toggle::SetChecked(bool value) { Set(value, true); }
void Toggle::SetCheckedQuietly(bool value) { Set(value, false); }

void Toggle::Set(bool value, bool notify) {
    if (mChecked == value) return;
    // Stored before the event, so listeners that read the toggle see the new value.
    mChecked = value;
    ShowCheck(false);
    if (notify) onValueChanged.Invoke(mChecked);
}

void Toggle::ShowCheck(bool instant) {
    if (Graphic* g = graphic.get()) g->FadeAlphaTo(mChecked ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // Set skips the fade when nothing changes, so enabling has to bring the graphic to the current
    // state itself, without animation.
    ShowCheck(true);
}

void Toggle::OnTap(PointerState& e) {
    if (e.button != PointerState::ButtonSide::Left) return;
    if (!IsActive() || !IsInteractable()) return;
    SetChecked(!mChecked);
}

ZELTO_COMPONENT(Toggle, "Toggle") {
    t.Base<Selectable>();
    // Writing through the registry is quiet and raises no event.
    t.Property<bool>("checked", [](const Toggle& tg) { return tg.checked(); },
                     [](Toggle& tg, const bool& v) { tg.SetCheckedQuietly(v); });
    t.Field("onValueChanged", &Toggle::onValueChanged);
    t.Field("graphic", &Toggle::graphic);
    t.Operation("SetChecked", &Toggle::SetChecked);
    t.Operation("SetCheckedQuietly", &Toggle::SetCheckedQuietly);
}

}  // namespace zelto
