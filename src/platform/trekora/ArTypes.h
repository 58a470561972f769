#pragma once
// Small value types shared across the AR layer: init errors, fusion
// providers, play modes, poses, bounds and illumination.

#include <optional>
#include <string>
#include <string_view>

#include "zelto/Math.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

// The engine's own version; the about screen shows "Trekora Engine " + it.
inline constexpr const char* TREKORA_VERSION = "1.3.2";

// Result codes of the engine's start. 0 is success; other numbers than these
// can arrive (a session or a configuration may give any code).
enum class InitError : int {
    NONE = 0,
    DEVICE_NOT_SUPPORTED = 1,
    PERMISSION_ERROR = 2,
    INIT_ERROR = 3,
    INVALID_CONFIGURATION = 4,
    DRIVER_CONFIG_LOAD_ERROR = 5,
    DRIVER_CONFIG_FEATURE_NOT_SUPPORTED = 6,
    DRIVER_LIB_LOAD_ERROR = 7,
    DRIVER_INIT_ERROR = 8,
    DRIVER_VERSION_ERROR = 9,
    PLATFORM_ERROR = 10,
    SESSION_LOAD_ERROR = 11,
};
// The enumerator name; "UNKNOWN_ERROR" for a code outside the list.
std::string_view ToString(InitError error);
bool ParseInitError(std::string_view name, InitError& out);

// Who computes the device's pose.
enum class FusionProviderType {
    UNKNOWN = 0,
    TREKORA_VISION_ONLY = 1,
    TREKORA_FUSION = 2,
    PLATFORM_SENSOR_FUSION = 3,
};
std::string_view ToString(FusionProviderType provider);
bool ParseFusionProvider(std::string_view name, FusionProviderType& out);

// Desktop play modes: where the engine takes its camera frames from.
enum class PlayModeType { WEBCAM = 0, SIMULATOR = 1, RECORDING = 2 };
std::string_view ToString(PlayModeType type);

// The one play-mode configuration of the app. `available` is set on the
// desktop runner; on a device no play mode is active.
struct PlayModeConfiguration {
    bool available = false;
    PlayModeType playModeType = PlayModeType::RECORDING;
    // The recording played in the recording play mode.
    std::string sequencePath;
};

struct Pose {
    zelto::Vector3 position = zelto::Vector3::zero();
    zelto::Quaternion rotation = zelto::Quaternion::identity();
};

// An axis-aligned box: a centre and a size.
struct Bounds {
    zelto::Vector3 center = zelto::Vector3::zero();
    zelto::Vector3 size = zelto::Vector3::zero();
    zelto::Vector3 min() const { return center - size * 0.5f; }
    zelto::Vector3 max() const { return center + size * 0.5f; }
    bool operator==(const Bounds&) const = default;
};

// The world's light estimate; either value may be absent.
struct IlluminationData {
    std::optional<float> AmbientIntensity;         // lumen
    std::optional<float> AmbientColorTemperature;  // kelvin
    bool operator==(const IlluminationData&) const = default;
};

}  // namespace trekora

ZELTO_DECLARE_RECORD(trekora::Bounds)
