/*
 * Holds one name table per enum and uses it both for text conversion and for type registration, so
 * the two can't drift apart. The same tables serve reading and writing names. Bounds is registered
 * here as a record as well.
 */
#include "trekora/ArTypes.h"

#include "zelto/TypeRegistry.h"

namespace trekora {

namespace {

using zelto::EnumName;

// A new enumerator needs a row here, or it prints as "UNKNOWN_ERROR" and its name can't be parsed.
constexpr EnumName<InitError> INIT_ERROR_NAMES[] = {
    {"NONE", InitError::NONE},
    {"UNSUPPORTED_DEVICE", InitError::UNSUPPORTED_DEVICE},
    {"MISSING_PERMISSION", InitError::MISSING_PERMISSION},
    {"START_FAILED", InitError::START_FAILED},
    {"BAD_CONFIGURATION", InitError::BAD_CONFIGURATION},
    {"DRIVER_SETTINGS_UNREADABLE", InitError::DRIVER_SETTINGS_UNREADABLE},
    {"DRIVER_FEATURE_MISSING", InitError::DRIVER_FEATURE_MISSING},
    {"DRIVER_LIBRARY_MISSING", InitError::DRIVER_LIBRARY_MISSING},
    {"DRIVER_START_FAILED", InitError::DRIVER_START_FAILED},
    {"DRIVER_VERSION_MISMATCH", InitError::DRIVER_VERSION_MISMATCH},
    {"PLATFORM_FAILED", InitError::PLATFORM_FAILED},
    {"SESSION_UNREADABLE", InitError::SESSION_UNREADABLE},
};

constexpr EnumName<FusionProvider> FUSION_NAMES[] = {
    {"UNKNOWN", FusionProvider::UNKNOWN},
    {"TREKORA_CAMERA_ONLY", FusionProvider::TREKORA_CAMERA_ONLY},
    {"TREKORA_FUSION", FusionProvider::TREKORA_FUSION},
    {"PLATFORM_SENSOR_FUSION", FusionProvider::PLATFORM_SENSOR_FUSION},
};

// The values are 0 and 2, so each row pairs its name with a value; position in the table means
// nothing.
constexpr EnumName<PlayMode> PLAY_MODE_NAMES[] = {
    {"LIVE_CAMERA", PlayMode::LIVE_CAMERA},
    {"RECORDED_SESSION", PlayMode::RECORDED_SESSION},
};

}  // namespace

std::string_view ToString(InitError error) { return zelto::NameIn(INIT_ERROR_NAMES, error, "UNKNOWN_ERROR"); }
bool ParseInitError(std::string_view name, InitError& out) { return zelto::ValueIn(INIT_ERROR_NAMES, name, out); }
// The fallback equals the name of value 0, so the text alone can't tell UNKNOWN from an unlisted
// value.
std::string_view ToString(FusionProvider provider) { return zelto::NameIn(FUSION_NAMES, provider, "UNKNOWN"); }
bool ParseFusionProvider(std::string_view name, FusionProvider& out) {
    return zelto::ValueIn(FUSION_NAMES, name, out);
}
std::string_view ToString(PlayMode type) { return zelto::NameIn(PLAY_MODE_NAMES, type, "UNKNOWN"); }

}  // namespace trekora

using trekora::Bounds;
using trekora::FusionProvider;
using trekora::InitError;
using trekora::PlayMode;

// Only centre and size are registered; the corners are computed from them by min() and max().
ZELTO_RECORD(Bounds, "Bounds") {
    t.Field("center", &Bounds::center);
    t.Field("size", &Bounds::size);
}

// These registrations stand outside the namespace, so they name the tables in full.
ZELTO_ENUM(InitError, "InitError", trekora::INIT_ERROR_NAMES);
ZELTO_ENUM(FusionProvider, "FusionProvider", trekora::FUSION_NAMES);
ZELTO_ENUM(PlayMode, "PlayMode", trekora::PLAY_MODE_NAMES);
