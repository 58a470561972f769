/*
 * The presses and releases of all virtual buttons below this object are merged into one shared
 * state. OnCreate registers a pair of handlers with each button, the handlers keep the held ones
 * in mHeld, and the release that empties mHeld starts a routine that raises the released event
 * after the delay. A press stops that routine. OnDestroy removes the handlers through the list
 * that OnCreate filled.
 */
#include "experiences/targets/VirtualButtonEventHandler.h"

#include <algorithm>

#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Material.h"
#include "zelto/render/MeshRenderer.h"

ZELTO_COMPONENT(VirtualButtonEventHandler, "VirtualButtonEventHandler") {
    t.Field("VirtualButtonDefault", &VirtualButtonEventHandler::VirtualButtonDefault);
    t.Field("VirtualButtonPressed", &VirtualButtonEventHandler::VirtualButtonPressed);
    t.Field("ButtonReleaseTimeDelay", &VirtualButtonEventHandler::ButtonReleaseTimeDelay);
    t.Field("OnVirtualButtonPressed", &VirtualButtonEventHandler::OnVirtualButtonPressed);
    t.Field("OnVirtualButtonReleased", &VirtualButtonEventHandler::OnVirtualButtonReleased);
}

void VirtualButtonEventHandler::OnCreate() {
    for (trekora::VirtualButton* button : FindAllInSubtree<trekora::VirtualButton>()) {
        Registration r;
        // Kept as a Ref, so a button destroyed before this component reads as null later and is
        // skipped.
        r.button = button;
        r.pressed = button->AddPressedHandler([this](trekora::VirtualButton* b) { OnButtonPressed(b); });
        r.released = button->AddReleasedHandler([this](trekora::VirtualButton* b) { OnButtonReleased(b); });
        mVirtualButtonBehaviours.push_back(r);
    }
}

void VirtualButtonEventHandler::OnDestroy() {
    // The buttons it registered with, whatever became of the tree since.
    for (Registration& r : mVirtualButtonBehaviours)
        if (trekora::VirtualButton* button = r.button.get()) {
            button->RemovePressedHandler(r.pressed);
            button->RemoveReleasedHandler(r.released);
        }
    mVirtualButtonBehaviours.clear();
    mHeld.clear();
}

void VirtualButtonEventHandler::OnButtonPressed(trekora::VirtualButton* button) {
    zelto::Log::Info("OnButtonPressed: " + button->buttonName());
    // A button is entered once even if its press is reported twice; a second entry would need no
    // extra release anyway, as std::erase takes out all equal ones, but it would make heldCount
    // too high.
    if (std::find(mHeld.begin(), mHeld.end(), button) == mHeld.end()) mHeld.push_back(button);
    SetVirtualButtonMaterial(VirtualButtonPressed);
    StopAllRoutines();  // a pending released event is called off
    OnVirtualButtonPressed.Invoke();
}

void VirtualButtonEventHandler::OnButtonReleased(trekora::VirtualButton* button) {
    zelto::Log::Info("OnButtonReleased: " + button->buttonName());
    std::erase(mHeld, button);
    if (!mHeld.empty()) return;  // another button is still held
    SetVirtualButtonMaterial(VirtualButtonDefault);
    StartRoutine(DelayOnButtonReleasedEvent(ButtonReleaseTimeDelay));
}

void VirtualButtonEventHandler::SetVirtualButtonMaterial(const std::shared_ptr<zelto::Material>& material) {
    // An unset material leaves the buttons with the look they have; the events are raised all the
    // same.
    if (!material) return;
    for (Registration& r : mVirtualButtonBehaviours)
        if (trekora::VirtualButton* button = r.button.get())
            if (zelto::MeshRenderer* renderer = button->planeRenderer()) renderer->SetSlotMaterial(material);
}

zelto::Routine VirtualButtonEventHandler::DelayOnButtonReleasedEvent(float waitTime) {
    // The delay was copied when the routine started, so changing ButtonReleaseTimeDelay during the
    // wait affects the next release, not this one.
    co_await zelto::WaitSeconds{waitTime};
    OnVirtualButtonReleased.Invoke();
}
