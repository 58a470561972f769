/*
 * Turns engine and tracking events into a delayed reset, handed from a worker thread to the update
 * step. OnStart() subscribes to both events and sets up a one-shot timer; status reports start or
 * stop it. When it runs out, its callback raises an atomic flag, and the next OnUpdate() does the
 * actual reset, so the anchor and device are not touched from the worker thread. OnDestroy()
 * undoes the subscriptions.
 */
#include "experiences/placement/DevicePoseManager.h"

#include <string>

#include "framework/MessageBox.h"
#include "trekora/ArEngine.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(DevicePoseManager, "DevicePoseManager") {
    t.Field("AnchorBehaviour", &DevicePoseManager::AnchorBehaviour);
    t.Field("DevicePoseReset", &DevicePoseManager::DevicePoseReset);
    t.Operation("ResetDevicePose", &DevicePoseManager::ResetDevicePose);
}

void DevicePoseManager::OnStart() {
    trekora::ArEngine& ar = trekora::ArEngine::Of(engine());
    // A late subscriber hears the result at once.
    mInitSubscription = ar.OnInitialized.Subscribe([this](trekora::InitError e) { OnEngineInitialized(e); });
    if (trekora::DevicePoseBehaviour* device = ar.devicePose()) {
        mSubscribedObserver = device;
        mStatusSubscription = device->OnTargetStatusChanged.Subscribe(
            [this](trekora::Observer* behaviour, trekora::TargetStatus status) {
                OnTargetStatusChanged(behaviour, status);
            });
    }
    mTimer.Bind(engine().timers());
    mTimer.AutoReset = false;
    mTimer.Elapsed = [this] { TimerFinished(); };
}

void DevicePoseManager::OnDestroy() {
    // A stopped timer never calls back, so nothing reaches this component once it is gone.
    if (mTimer.Enabled()) mTimer.Stop();
    mTimer.Elapsed = nullptr;
    // Find() is checked for null because the engine object may already be gone during teardown.
    if (trekora::ArEngine* ar = trekora::ArEngine::Find(engine())) ar->OnInitialized.Unsubscribe(mInitSubscription);
    // The observer remembered in OnStart() is used, since the listener id belongs to that one.
    if (trekora::DevicePoseBehaviour* device = mSubscribedObserver.get())
        device->OnTargetStatusChanged.Unsubscribe(mStatusSubscription);
    mSubscribedObserver.reset();
}

void DevicePoseManager::OnEngineInitialized(trekora::InitError initError) {
    if (initError != trekora::InitError::NONE) return;  // start-up errors are reported elsewhere
    zelto::Log::Info("OnTrekoraInitialized() called.");
    trekora::ArEngine& ar = trekora::ArEngine::Of(engine());
    // Without anchor support the user gets the message box and the tracking check below is
    // skipped.
    if (!ar.world().anchorsSupported()) {
        MessageBox::DisplayMessageBox(engine(), UNSUPPORTED_DEVICE_TITLE, UNSUPPORTED_DEVICE_BODY, false, nullptr);
        return;
    }
    trekora::DevicePoseBehaviour* device = ar.devicePose();
    if (device && device->enabled())
        zelto::Log::Info("DevicePoseBehaviour is Active");
    else
        zelto::Log::Error(
            "The Ground Plane feature requires the Device Tracking to be started. Please enable it in the Trekora "
            "Configuration or start it at runtime through the scripting API.");
}

void DevicePoseManager::OnTargetStatusChanged(trekora::Observer*, trekora::TargetStatus targetStatus) {
    zelto::Log::Info("DevicePoseManager.OnTargetStatusChanged(" + std::string(trekora::ToString(targetStatus.Status)) +
                     ", " + std::string(trekora::ToString(targetStatus.StatusInfo)) + ")");
    TargetStatus = targetStatus;
    if (targetStatus.StatusInfo == trekora::StatusInfo::RELOCALIZING) {
        // A running timer is not restarted, so the wait counts from the first report: RELOCALIZING
        // at 0 s, 4 s and 8 s still runs out at 10 s. Any other status info cancels the wait.
        if (!mTimer.Enabled()) mTimer.Start();
    } else if (mTimer.Enabled()) {
        mTimer.Stop();
    }
}

void DevicePoseManager::OnUpdate() {
    if (!mTimerFinished.load()) return;
    ResetDevicePose();
    DevicePoseReset.Invoke();
    // Cleared after the listeners have run, so one expiry gives one reset and one event.
    mTimerFinished.store(false);
}

// Also callable as a scene operation, in which case DevicePoseReset is not raised. Either the
// anchor or the device may be absent; the other is still handled.
void DevicePoseManager::ResetDevicePose() {
    zelto::Log::Info("ResetDevicePose() called.");
    if (trekora::AnchorBehaviour* anchor = AnchorBehaviour.get()) anchor->Drop();
    if (trekora::DevicePoseBehaviour* device = trekora::ArEngine::Of(engine()).devicePose()) device->Reset();
}
