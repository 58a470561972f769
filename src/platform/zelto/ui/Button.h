#pragma once
// Button: raises onClick when clicked while interactable.

#include "zelto/Event.h"
#include "zelto/ui/Selectable.h"

namespace zelto {

class Button : public Selectable, public TapReceiver {
public:
    Event<> onClick;

    void OnTap(PointerState& info) override;
    // What a click does, for code and scripted presses.
    void Press();
};

}  // namespace zelto
