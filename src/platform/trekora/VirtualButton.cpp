/*
 * Holds a button's pressed state and signals its changes. OnStart listens to the status of the
 * observer found above, so losing tracking releases a held button; ReportPressed filters the
 * engine's reports by that observer's status, and both paths end in SetPressed.
 */
#include "trekora/VirtualButton.h"

#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/MeshRenderer.h"

namespace trekora {

zelto::MeshRenderer* VirtualButton::planeRenderer() const {
    return FindComponent<zelto::MeshRenderer>();
}

Observer* VirtualButton::target() {
    if (Observer* o = mTarget.get()) return o;
    Observer* found = FindInAncestors<Observer>(true);
    mTarget = found;
    return found;
}

void VirtualButton::OnStart() {
    Observer* o = target();
    if (!o) return;
    mStatusToken = o->OnTargetStatusChanged.Subscribe([this](Observer*, TargetStatus status) {
        // EXTENDED_TRACKED releases the button too, as does anything but TRACKED.
        if (status.Status != Status::TRACKED && mPressed) SetPressed(false);
    });
}

void VirtualButton::ReportPressed(bool pressed) {
    if (!activeAndEnabled() || pressed == mPressed) return;
    Observer* o = target();
    if (!o || o->targetStatus().Status != Status::TRACKED) return;
    SetPressed(pressed);
}

void VirtualButton::SetPressed(bool pressed) {
    // Stored before the signal, so a handler that reads pressed() sees the new state.
    mPressed = pressed;
    // Handlers may destroy this button; nothing of it is touched afterwards.
    if (pressed) mPressedSignal.Invoke(this);
    else mReleasedSignal.Invoke(this);
}

void VirtualButton::Unsubscribe() {
    // The subscribed lambda holds this button's pointer, so it has to go before the button does.
    if (Observer* o = mTarget.get(); o && mStatusToken) o->OnTargetStatusChanged.Unsubscribe(mStatusToken);
    mStatusToken = 0;
}

void VirtualButton::OnDestroy() { Unsubscribe(); }

}  // namespace trekora

using trekora::VirtualButton;

ZELTO_COMPONENT(VirtualButton, "VirtualButton") { t.Field("Name", &VirtualButton::Name); }
