/*
 * Watches the device pose status and steps in when relocalization drags on, and also carries out
 * the controls for device tracking and static mode. With WatchRelocalization set, a RELOCALIZING
 * status starts a first timer; when it elapses a hint is shown and a second timer starts, and when
 * that one elapses the observer is reset. Any other status stops both timers. The timer callbacks
 * just raise flags, which OnUpdate consumes, so the hint and the reset happen there.
 */
#include "framework/DeviceObserverSettings.h"

// StatusMessage.h's inline accessors need these two complete.
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/Text.h"
#include "framework/StatusMessage.h"
#include "trekora/ArCameraBehaviour.h"
#include "trekora/ArEngine.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(DeviceObserverSettings, "DeviceObserverSettings") {
    t.Field("WatchRelocalization", &DeviceObserverSettings::WatchRelocalization);
    t.Operation("ToggleDeviceObserver", &DeviceObserverSettings::ToggleDeviceObserver);
    // The operation is bound to the FromControl variant, not to the method of the same name, which
    // returns a bool.
    t.Operation("ToggleStaticDeviceTracker", &DeviceObserverSettings::ToggleStaticDeviceTrackerFromControl);
    t.Operation("ResetDeviceObserver", &DeviceObserverSettings::ResetDeviceObserver);
}

namespace {
void ShowOnStatusLine(zelto::Engine& engine, const std::string& text) {
    if (StatusMessage* status = StatusMessage::Instance(engine)) status->Display(text, false);
}
}  // namespace

trekora::DevicePoseBehaviour* DeviceObserverSettings::DevicePose() const {
    trekora::ArCameraBehaviour* main = trekora::ArCameraBehaviour::Instance(engine());
    return main ? main->devicePose() : nullptr;
}

void DeviceObserverSettings::OnCreate() {
    // A provisional value from the configuration; OnStart replaces it with the state of the actual
    // observer, or false when there is none.
    mIsDeviceObserverEnabled = trekora::ArEngine::Of(engine()).configuration().AutoStartDeviceTracking;
}

void DeviceObserverSettings::OnStart() {
    trekora::DevicePoseBehaviour* device = DevicePose();
    mIsDeviceObserverEnabled = device && device->enabled();
    if (device) {
        // Remembered so that OnDestroy unsubscribes from this very observer, even if DevicePose()
        // would return another one, or none, by then.
        mSubscribedObserver = device;
        mStatusSubscription = device->OnTargetStatusChanged.Subscribe(
            [this](trekora::Observer* behaviour, trekora::TargetStatus status) {
                OnDevicePoseStatusChanged(behaviour, status);
            });
    } else {
        zelto::Log::Warning("DeviceObserverSettings: the scene has no AR camera with a device pose observer.");
    }

    // The worker thread only raises a flag; OnUpdate acts on it on the main thread.
    mRelocalizationStatusDelayTimer.Bind(engine().timers());
    mResetDeviceObserverTimer.Bind(engine().timers());
    mRelocalizationStatusDelayTimer.AutoReset = false;
    mRelocalizationStatusDelayTimer.Elapsed = [this] { mRelocalizationStatusDelayDue.store(true); };
    mResetDeviceObserverTimer.AutoReset = false;
    mResetDeviceObserverTimer.Elapsed = [this] { mResetDeviceObserverDue.store(true); };
}

void DeviceObserverSettings::OnUpdate() {
    // The exchange reads and clears the flag in one step, so a raise from the timer's thread is
    // neither lost nor handled twice.
    if (mRelocalizationStatusDelayDue.exchange(false)) RelocalizingStatusDelay();
    if (mResetDeviceObserverDue.exchange(false)) ResetObservation();
}

void DeviceObserverSettings::OnDestroy() {
    // A stopped timer never calls back, so nothing pending can reach this component.
    StopTimers();
    mRelocalizationStatusDelayTimer.Elapsed = nullptr;
    mResetDeviceObserverTimer.Elapsed = nullptr;
    if (trekora::DevicePoseBehaviour* device = mSubscribedObserver.get())
        device->OnTargetStatusChanged.Unsubscribe(mStatusSubscription);
    mSubscribedObserver.reset();
}

void DeviceObserverSettings::StopTimers() {
    if (mRelocalizationStatusDelayTimer.Enabled()) mRelocalizationStatusDelayTimer.Stop();
    if (mResetDeviceObserverTimer.Enabled()) mResetDeviceObserverTimer.Stop();
    // A timer may have fired earlier in this frame, before the status arrived.
    mRelocalizationStatusDelayDue.store(false);
    // Left up, this flag would make the next OnUpdate reset an observer that has already come out
    // of relocalization.
    mResetDeviceObserverDue.store(false);
}

void DeviceObserverSettings::OnDevicePoseStatusChanged(trekora::Observer*,
                                                       trekora::TargetStatus targetStatus) {
    if (!WatchRelocalization) return;
    if (targetStatus.StatusInfo != trekora::StatusInfo::RELOCALIZING) {
        StopTimers();
        ShowOnStatusLine(engine(), "");
        return;
    }
    // Further RELOCALIZING statuses do not restart a countdown that is already running, so the
    // delay counts from the first of them.
    if (!mRelocalizationStatusDelayTimer.Enabled()) mRelocalizationStatusDelayTimer.Start();
}

void DeviceObserverSettings::RelocalizingStatusDelay() {
    ShowOnStatusLine(engine(), RELOCALIZATION_HINT);
    // The reset countdown begins only once the hint is up. If the hint comes round again while it
    // runs, the check keeps the reset from being pushed back.
    if (!mResetDeviceObserverTimer.Enabled()) mResetDeviceObserverTimer.Start();
}

void DeviceObserverSettings::ResetObservation() {
    trekora::DevicePoseBehaviour* device = DevicePose();
    // The observer is looked up again and may have been switched off during the wait; a disabled
    // one is left alone. ResetDeviceObserver, the direct control, has no such condition.
    if (device && device->enabled()) device->Reset();
}

void DeviceObserverSettings::ToggleDeviceObserver(bool enableDeviceTracking) {
    if (trekora::DevicePoseBehaviour* device = DevicePose()) device->SetEnabled(enableDeviceTracking);
    // Records the requested state even when there is no observer to apply it to.
    mIsDeviceObserverEnabled = enableDeviceTracking;
}

bool DeviceObserverSettings::IsStaticDeviceTrackerEnabled() const {
    trekora::DevicePoseBehaviour* device = DevicePose();
    return device && device->IsStaticMode();
}

bool DeviceObserverSettings::ToggleStaticDeviceTracker(bool enableStaticDt) {
    // Static mode changes while the engine is stopped; its main component gets its own state back.
    trekora::ArCameraBehaviour* main = trekora::ArCameraBehaviour::Instance(engine());
    // Saved before the switch-off, so a main component that was already disabled stays disabled
    // afterwards instead of being turned on by this call.
    const bool wasEnabled = main && main->enabled();
    if (main) main->SetEnabled(false);
    trekora::DevicePoseBehaviour* device = DevicePose();
    const bool result = device && device->SetStaticMode(enableStaticDt);
    // Runs whether or not the mode change succeeded, so a refusal still gives the component its
    // state back. The result is false when there is no observer or when it rejects the mode.
    if (main) main->SetEnabled(wasEnabled);
    return result;
}

void DeviceObserverSettings::ResetDeviceObserver() {
    if (trekora::DevicePoseBehaviour* device = DevicePose()) device->Reset();
}
