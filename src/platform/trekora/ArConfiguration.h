#pragma once
// The scene's AR configuration: how the engine starts. One per scene (a
// scene without one starts with the defaults). The engine reads it when it
// initializes and when the AR camera is created.

#include "zelto/Component.h"

namespace trekora {

// The values, as the engine keeps them.
struct ArConfig {
    // Non-zero makes the start fail with this init-error code.
    int InitErrorCode = 0;
    // Device tracking (the device pose observer) on from the start.
    bool AutoStartDeviceTracking = false;
    int MaxSimultaneousImageTargets = 4;
    // When set, the engine waits for an explicit Initialize().
    bool DelayedInitialization = false;
};

class ArConfiguration : public zelto::Behaviour {
public:
    int InitErrorCode = 0;
    bool AutoStartDeviceTracking = false;
    int MaxSimultaneousImageTargets = 4;
    bool DelayedInitialization = false;

    ArConfig values() const {
        return {InitErrorCode, AutoStartDeviceTracking, MaxSimultaneousImageTargets, DelayedInitialization};
    }
};

}  // namespace trekora
