#pragma once
// Toggle: an on/off control. Changing checked, from a tap or from code, raises
// onValueChanged when the value actually changes; SetCheckedQuietly does not.

#include "zelto/Event.h"
#include "zelto/ui/Selectable.h"

namespace zelto {

class Toggle : public Selectable, public TapReceiver {
public:
    Event<bool> onValueChanged;
    // The check mark, shown while on.
    Ref<Graphic> graphic;

    bool checked() const { return mChecked; }
    void SetChecked(bool value);
    void SetCheckedQuietly(bool value);

    void OnTap(PointerState& info) override;
    void OnEnable() override;

private:
    void Set(bool value, bool notify);
    void ShowCheck(bool instant);
    bool mChecked = true;
};

}  // namespace zelto
