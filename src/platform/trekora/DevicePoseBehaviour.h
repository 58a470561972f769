#pragma once
// The device pose observer: the engine's tracking of the device's own pose.
// Its enabled flag is device tracking on or off; it reports a TargetStatus
// through the observers' status event and moves its object with the device.
// The AR camera component adds one to its object when the scene has none.

#include "trekora/Observer.h"

namespace trekora {

class DevicePoseBehaviour : public Observer {
public:
    DevicePoseBehaviour() { TargetName = "DevicePose"; }
    ObserverKind kind() const override { return ObserverKind::DevicePose; }

    // Static mode: for a device that does not move. Returns whether the
    // engine accepted the change (the session may say the device refuses it).
    bool SetStaticMode(bool enable);
    bool IsStaticMode() const { return mStaticMode; }

    // Restarts device tracking. A recording cannot change with it, so a reset
    // is counted and the status left to the session.
    void Reset() { ++mResetCount; }
    int resetCount() const { return mResetCount; }

private:
    bool mStaticMode = false;
    int mResetCount = 0;
};

}  // namespace trekora
