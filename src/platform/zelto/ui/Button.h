#pragma once
// Button: raises onClick when clicked while interactable.

#include "zelto/Event.h"
#include "zelto/ui/Selectable.h"

namespace zelto {

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    // What a click does, for code and scripted presses.
    void Press();
};

}  // namespace zelto
