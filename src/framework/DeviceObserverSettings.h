#pragma once
// Device tracking switches, and the relocalization watch: a hint on the
// status line after 1 s of relocalizing, a reset of device tracking after
// 10 s more.
//
// A scene whose own components watch relocalization (the placement scenes:
// DevicePoseManager resets, DevicePoseUI hints) turns WatchRelocalization
// off, so that one reset happens and no hint is cleared by the other.

#include <atomic>

#include "trekora/DevicePoseBehaviour.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"
#include "zelto/WorkerTimer.h"

class DeviceObserverSettings : public zelto::SwitchableComponent {
public:
    static constexpr double RELOCALIZATION_STATUS_DELAY_MS = 1000;
    static constexpr double RESET_DEVICE_OBSERVER_MS = 10000;
    static constexpr const char* RELOCALIZATION_HINT = "Point back to previously seen area and rescan to relocalize.";

    // Whether this component hints and resets on relocalization; the switches work either way.
    bool WatchRelocalization = true;

    bool IsDeviceObserverEnabled() const { return mIsDeviceObserverEnabled; }
    void ToggleDeviceObserver(bool enableDeviceTracking);
    bool IsStaticDeviceTrackerEnabled() const;
    // Returns whether the AR engine accepted the change.
    bool ToggleStaticDeviceTracker(bool enableStaticDt);
    void ResetDeviceObserver();

    // The editor binds toggles to operations without a result.
    void ToggleStaticDeviceTrackerFromControl(bool enableStaticDt) { ToggleStaticDeviceTracker(enableStaticDt); }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void OnDevicePoseStatusChanged(trekora::Observer* behaviour, trekora::TargetStatus targetStatus);
    // Main-thread halves of the two timers.
    void RelocalizingStatusDelay();
    void ResetObservation();
    void StopTimers();
    // The main component's device pose observer, or none.
    trekora::DevicePoseBehaviour* DevicePose() const;

    bool mIsDeviceObserverEnabled = false;
    zelto::WorkerTimer mRelocalizationStatusDelayTimer{RELOCALIZATION_STATUS_DELAY_MS};
    zelto::WorkerTimer mResetDeviceObserverTimer{RESET_DEVICE_OBSERVER_MS};
    // Set on the worker thread when a timer fires, taken each frame on the main thread.
    std::atomic<bool> mRelocalizationStatusDelayDue{false};
    std::atomic<bool> mResetDeviceObserverDue{false};
    zelto::Ref<trekora::DevicePoseBehaviour> mSubscribedObserver;
    zelto::ListenerId mStatusSubscription = 0;
};
