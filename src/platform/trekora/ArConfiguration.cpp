/*
 * Registers the component's four settings with the type registry, pairing each text key with the
 * member that holds its value.
 */
#include "trekora/ArConfiguration.h"

#include "zelto/TypeRegistry.h"

using trekora::ArConfiguration;

ZELTO_COMPONENT(ArConfiguration, "ArConfiguration") {
    t.Field("InitErrorCode", &ArConfiguration::InitErrorCode);
    t.Field("AutoStartDeviceTracking", &ArConfiguration::AutoStartDeviceTracking);
    t.Field("MaxImageTargets", &ArConfiguration::MaxImageTargets);
    t.Field("ManualInitialization", &ArConfiguration::ManualInitialization);
}
