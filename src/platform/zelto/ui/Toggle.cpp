#include "zelto/ui/Toggle.h"

#include "zelto/TypeRegistry.h"
#include "zelto/ui/Graphic.h"

namespace zelto {

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::Set(bool value, bool notify) {
    if (mIsOn == value) return;
    mIsOn = value;
    PlayEffect(false);
    if (notify) onValueChanged.Invoke(mIsOn);
}

void Toggle::PlayEffect(bool instant) {
    if (Graphic* g = graphic.get()) g->CrossFadeAlpha(mIsOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    PlayEffect(true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!mIsOn);
}

ZELTO_COMPONENT(Toggle, "Toggle") {
    t.Base<Selectable>();
    t.Property<bool>("isOn", [](const Toggle& tg) { return tg.isOn(); },
                     [](Toggle& tg, const bool& v) { tg.SetIsOnWithoutNotify(v); });
    t.Field("onValueChanged", &Toggle::onValueChanged);
    t.Field("graphic", &Toggle::graphic);
    t.Operation("SetIsOn", &Toggle::SetIsOn);
    t.Operation("set_isOn", &Toggle::SetIsOn);
    t.Operation("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}

}  // namespace zelto
