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
    UNSUPPORTED_DEVICE = 1,
    MISSING_PERMISSION = 2,
    START_FAILED = 3,
    BAD_CONFIGURATION = 4,
    DRIVER_SETTINGS_UNREADABLE = 5,
    DRIVER_FEATURE_MISSING = 6,
    DRIVER_LIBRARY_MISSING = 7,
    DRIVER_START_FAILED = 8,
    DRIVER_VERSION_MISMATCH = 9,
    PLATFORM_FAILED = 10,
    SESSION_UNREADABLE = 11,
};
// The enumerator name; "UNKNOWN_ERROR" for a code outside the list.
std::string_view ToString(InitError error);
bool ParseInitError(std::string_view name, InitError& out);

// Who computes the device's pose.
enum class FusionProvider {
    UNKNOWN = 0,
    TREKORA_CAMERA_ONLY = 1,
    TREKORA_FUSION = 2,
    PLATFORM_SENSOR_FUSION = 3,
};
std::string_view ToString(FusionProvider provider);
bool ParseFusionProvider(std::string_view name, FusionProvider& out);

// Desktop play modes: where the engine takes its camera frames from.
enum class PlayMode { LIVE_CAMERA = 0, RECORDED_SESSION = 2 };
std::string_view ToString(PlayMode type);

// The one play-mode configuration of the app. `available` is set on the
// desktop runner; on a device no play mode is active.
struct DesktopPlayMode {
    bool available = false;
    PlayMode playMode = PlayMode::RECORDED_SESSION;
    // The recording played in the recording play mode.
    std::string sessionPath;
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
struct LightEstimate {
    std::optional<float> ambientIntensity;         // lumen
    std::optional<float> colorTemperature;  // kelvin
    bool operator==(const LightEstimate&) const = default;
};

}  // namespace trekora

ZELTO_DECLARE_RECORD(trekora::Bounds)
