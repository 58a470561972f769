#pragma once
// Toggle: an on/off control. Changing isOn, from a tap or from code, raises
// onValueChanged when the value actually changes; SetIsOnWithoutNotify does not.

#include "zelto/Event.h"
#include "zelto/ui/Selectable.h"

namespace zelto {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Event<bool> onValueChanged;
    // The check mark, shown while on.
    Ref<Graphic> graphic;

    bool isOn() const { return mIsOn; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnEnable() override;

private:
    void Set(bool value, bool notify);
    void PlayEffect(bool instant);
    bool mIsOn = true;
};

}  // namespace zelto
