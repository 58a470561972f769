#include "trekora/ArConfiguration.h"

#include "zelto/TypeRegistry.h"

using trekora::ArConfiguration;

ZELTO_COMPONENT(ArConfiguration, "ArConfiguration") {
    t.Field("InitErrorCode", &ArConfiguration::InitErrorCode);
    t.Field("AutoStartDeviceTracking", &ArConfiguration::AutoStartDeviceTracking);
    t.Field("MaxSimultaneousImageTargets", &ArConfiguration::MaxSimultaneousImageTargets);
    t.Field("DelayedInitialization", &ArConfiguration::DelayedInitialization);
}
