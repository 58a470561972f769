#pragma once
// Sits on the image target that carries virtual buttons. Every button takes
// the pressed look while any button is held; a press raises
// OnVirtualButtonPressed at once, and the release of the last held button
// raises OnVirtualButtonReleased ButtonReleaseTimeDelay seconds later, unless
// a press comes in between.
//
// Held buttons are counted: releasing one of two held buttons keeps the
// pressed look and raises nothing, since the characters would otherwise stop
// while a button is still covered.

#include <vector>

#include "trekora/VirtualButton.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"
#include "zelto/Routine.h"

namespace zelto {
class Material;
}

class VirtualButtonEventHandler : public zelto::Component {
public:
    std::shared_ptr<zelto::Material> VirtualButtonDefault;
    std::shared_ptr<zelto::Material> VirtualButtonPressed;
    float ButtonReleaseTimeDelay = 0;
    zelto::Event<> OnVirtualButtonPressed;
    zelto::Event<> OnVirtualButtonReleased;

    void OnCreate() override;
    void OnDestroy() override;

    void OnButtonPressed(trekora::VirtualButton* button);
    void OnButtonReleased(trekora::VirtualButton* button);
    void SetVirtualButtonMaterial(const std::shared_ptr<zelto::Material>& material);

    size_t buttonCount() const { return mVirtualButtonBehaviours.size(); }
    size_t heldCount() const { return mHeld.size(); }

private:
    zelto::Routine DelayOnButtonReleasedEvent(float waitTime);

    struct Registration {
        zelto::Ref<trekora::VirtualButton> button;
        zelto::ListenerId pressed = 0, released = 0;
    };
    std::vector<Registration> mVirtualButtonBehaviours;
    std::vector<trekora::VirtualButton*> mHeld;
};
