#pragma once
// The AR configuration: how the engine starts. The engine has its own (the
// app's, ArEngine::Configure); a scene may carry one that takes its place
// while the scene is loaded. The engine reads it when it launches or
// initializes and when the AR camera is created.

#include "zelto/Component.h"

namespace trekora {

// The values, as the engine keeps them.
struct ArConfig {
    // Non-zero makes the start fail with this init-error code.
    int InitErrorCode = 0;
    // Device tracking (the device pose observer) on from the start.
    bool AutoStartDeviceTracking = false;
    int MaxImageTargets = 4;
    // When set, the engine does not initialize when the app launches it, but
    // waits for an explicit Initialize().
    bool ManualInitialization = false;
};

class ArConfiguration : public zelto::SwitchableComponent {
public:
    int InitErrorCode = 0;
    bool AutoStartDeviceTracking = false;
    int MaxImageTargets = 4;
    bool ManualInitialization = false;

    ArConfig values() const {
        return {InitErrorCode, AutoStartDeviceTracking, MaxImageTargets, ManualInitialization};
    }
};

}  // namespace trekora
