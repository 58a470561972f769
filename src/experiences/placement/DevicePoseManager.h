#pragma once
// Watches device tracking for the placement scenes: checks at start-up that
// the device supports anchors, keeps the latest device status, and after 10 s
// of relocalizing without success drops the anchor and resets device tracking.
//
// In the placement scenes this component owns the relocalization reset and
// DevicePoseUI the hints; the options panel's device-tracking settings are
// told to leave both alone (DeviceObserverSettings::WatchRelocalization), so
// a relocalization resets once and no one clears the other's hint.

#include <atomic>

#include "trekora/AnchorBehaviour.h"
#include "trekora/ArTypes.h"
#include "trekora/DevicePoseBehaviour.h"
#include "trekora/TargetStatus.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"
#include "zelto/WorkerTimer.h"

class DevicePoseManager : public zelto::SwitchableComponent {
public:
    static constexpr int RELOCALIZATION_TIMER = 10000;  // milliseconds
    static constexpr const char* UNSUPPORTED_DEVICE_TITLE = "Unsupported Device";
    static constexpr const char* UNSUPPORTED_DEVICE_BODY =
        "This device does not support anchors and hit test functionality. Please check the list of supported "
        "Ground Plane devices on our site: \n\nhttps://developer.trekora.example/supported-devices";

    // The anchor of the placed content; may be none.
    zelto::Ref<trekora::AnchorBehaviour> AnchorBehaviour;
    // Raised after each automatic reset.
    zelto::Event<> DevicePoseReset;
    // The last status the device pose observer reported.
    trekora::TargetStatus TargetStatus;

    // Drops the anchor and resets device tracking.
    void ResetDevicePose();

    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // The handlers; public so that tests can drive them.
    void OnEngineInitialized(trekora::InitError initError);
    void OnTargetStatusChanged(trekora::Observer* behaviour, trekora::TargetStatus targetStatus);
    bool timerRunning() const { return mTimer.Enabled(); }

private:
    // Runs on the worker thread: only the flag.
    void TimerFinished() { mTimerFinished.store(true); }

    zelto::WorkerTimer mTimer{RELOCALIZATION_TIMER};
    std::atomic<bool> mTimerFinished{false};
    zelto::ListenerId mInitSubscription = 0;
    zelto::ListenerId mStatusSubscription = 0;
    zelto::Ref<trekora::DevicePoseBehaviour> mSubscribedObserver;
};
