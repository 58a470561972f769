#include "trekora/ArTypes.h"

#include <array>
#include <utility>

namespace trekora {

namespace {

constexpr std::array<std::pair<InitError, std::string_view>, 12> INIT_ERROR_NAMES{{
    {InitError::NONE, "NONE"},
    {InitError::UNSUPPORTED_DEVICE, "UNSUPPORTED_DEVICE"},
    {InitError::MISSING_PERMISSION, "MISSING_PERMISSION"},
    {InitError::START_FAILED, "START_FAILED"},
    {InitError::BAD_CONFIGURATION, "BAD_CONFIGURATION"},
    {InitError::DRIVER_SETTINGS_UNREADABLE, "DRIVER_SETTINGS_UNREADABLE"},
    {InitError::DRIVER_FEATURE_MISSING, "DRIVER_FEATURE_MISSING"},
    {InitError::DRIVER_LIBRARY_MISSING, "DRIVER_LIBRARY_MISSING"},
    {InitError::DRIVER_START_FAILED, "DRIVER_START_FAILED"},
    {InitError::DRIVER_VERSION_MISMATCH, "DRIVER_VERSION_MISMATCH"},
    {InitError::PLATFORM_FAILED, "PLATFORM_FAILED"},
    {InitError::SESSION_UNREADABLE, "SESSION_UNREADABLE"},
}};

constexpr std::array<std::pair<FusionProvider, std::string_view>, 4> FUSION_NAMES{{
    {FusionProvider::UNKNOWN, "UNKNOWN"},
    {FusionProvider::TREKORA_CAMERA_ONLY, "TREKORA_CAMERA_ONLY"},
    {FusionProvider::TREKORA_FUSION, "TREKORA_FUSION"},
    {FusionProvider::PLATFORM_SENSOR_FUSION, "PLATFORM_SENSOR_FUSION"},
}};

constexpr std::array<std::pair<PlayMode, std::string_view>, 2> PLAY_MODE_NAMES{{
    {PlayMode::LIVE_CAMERA, "LIVE_CAMERA"},
    {PlayMode::RECORDED_SESSION, "RECORDED_SESSION"},
}};

template <class E, size_t N>
std::string_view NameIn(const std::array<std::pair<E, std::string_view>, N>& table, E value,
                        std::string_view fallback) {
    for (auto& [v, n] : table)
        if (v == value) return n;
    return fallback;
}

template <class E, size_t N>
bool ParseIn(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view name, E& out) {
    for (auto& [v, n] : table)
        if (n == name) {
            out = v;
            return true;
        }
    return false;
}

}  // namespace

std::string_view ToString(InitError error) { return NameIn(INIT_ERROR_NAMES, error, "UNKNOWN_ERROR"); }
bool ParseInitError(std::string_view name, InitError& out) { return ParseIn(INIT_ERROR_NAMES, name, out); }
std::string_view ToString(FusionProvider provider) { return NameIn(FUSION_NAMES, provider, "UNKNOWN"); }
bool ParseFusionProvider(std::string_view name, FusionProvider& out) { return ParseIn(FUSION_NAMES, name, out); }
std::string_view ToString(PlayMode type) { return NameIn(PLAY_MODE_NAMES, type, "UNKNOWN"); }

}  // namespace trekora

using trekora::Bounds;
using trekora::FusionProvider;
using trekora::InitError;
using trekora::PlayMode;

ZELTO_RECORD(Bounds, "Bounds") {
    t.Field("center", &Bounds::center);
    t.Field("size", &Bounds::size);
}

ZELTO_ENUM(InitError, "InitError",
           {{"NONE", InitError::NONE},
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
            {"SESSION_UNREADABLE", InitError::SESSION_UNREADABLE}});

ZELTO_ENUM(FusionProvider, "FusionProvider",
           {{"UNKNOWN", FusionProvider::UNKNOWN},
            {"TREKORA_CAMERA_ONLY", FusionProvider::TREKORA_CAMERA_ONLY},
            {"TREKORA_FUSION", FusionProvider::TREKORA_FUSION},
            {"PLATFORM_SENSOR_FUSION", FusionProvider::PLATFORM_SENSOR_FUSION}});

ZELTO_ENUM(PlayMode, "PlayMode",
           {{"LIVE_CAMERA", PlayMode::LIVE_CAMERA},
            {"RECORDED_SESSION", PlayMode::RECORDED_SESSION}});
