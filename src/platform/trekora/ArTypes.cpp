#include "trekora/ArTypes.h"

#include <array>
#include <utility>

namespace trekora {

namespace {

constexpr std::array<std::pair<InitError, std::string_view>, 12> INIT_ERROR_NAMES{{
    {InitError::NONE, "NONE"},
    {InitError::DEVICE_NOT_SUPPORTED, "DEVICE_NOT_SUPPORTED"},
    {InitError::PERMISSION_ERROR, "PERMISSION_ERROR"},
    {InitError::INIT_ERROR, "INIT_ERROR"},
    {InitError::INVALID_CONFIGURATION, "INVALID_CONFIGURATION"},
    {InitError::DRIVER_CONFIG_LOAD_ERROR, "DRIVER_CONFIG_LOAD_ERROR"},
    {InitError::DRIVER_CONFIG_FEATURE_NOT_SUPPORTED, "DRIVER_CONFIG_FEATURE_NOT_SUPPORTED"},
    {InitError::DRIVER_LIB_LOAD_ERROR, "DRIVER_LIB_LOAD_ERROR"},
    {InitError::DRIVER_INIT_ERROR, "DRIVER_INIT_ERROR"},
    {InitError::DRIVER_VERSION_ERROR, "DRIVER_VERSION_ERROR"},
    {InitError::PLATFORM_ERROR, "PLATFORM_ERROR"},
    {InitError::SESSION_LOAD_ERROR, "SESSION_LOAD_ERROR"},
}};

constexpr std::array<std::pair<FusionProviderType, std::string_view>, 4> FUSION_NAMES{{
    {FusionProviderType::UNKNOWN, "UNKNOWN"},
    {FusionProviderType::TREKORA_VISION_ONLY, "TREKORA_VISION_ONLY"},
    {FusionProviderType::TREKORA_FUSION, "TREKORA_FUSION"},
    {FusionProviderType::PLATFORM_SENSOR_FUSION, "PLATFORM_SENSOR_FUSION"},
}};

constexpr std::array<std::pair<PlayModeType, std::string_view>, 3> PLAY_MODE_NAMES{{
    {PlayModeType::WEBCAM, "WEBCAM"},
    {PlayModeType::SIMULATOR, "SIMULATOR"},
    {PlayModeType::RECORDING, "RECORDING"},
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
std::string_view ToString(FusionProviderType provider) { return NameIn(FUSION_NAMES, provider, "UNKNOWN"); }
bool ParseFusionProvider(std::string_view name, FusionProviderType& out) { return ParseIn(FUSION_NAMES, name, out); }
std::string_view ToString(PlayModeType type) { return NameIn(PLAY_MODE_NAMES, type, "UNKNOWN"); }

}  // namespace trekora

using trekora::Bounds;
using trekora::FusionProviderType;
using trekora::InitError;
using trekora::PlayModeType;

ZELTO_RECORD(Bounds, "Bounds") {
    t.Field("center", &Bounds::center);
    t.Field("size", &Bounds::size);
}

ZELTO_ENUM(InitError, "InitError",
           {{"NONE", InitError::NONE},
            {"DEVICE_NOT_SUPPORTED", InitError::DEVICE_NOT_SUPPORTED},
            {"PERMISSION_ERROR", InitError::PERMISSION_ERROR},
            {"INIT_ERROR", InitError::INIT_ERROR},
            {"INVALID_CONFIGURATION", InitError::INVALID_CONFIGURATION},
            {"DRIVER_CONFIG_LOAD_ERROR", InitError::DRIVER_CONFIG_LOAD_ERROR},
            {"DRIVER_CONFIG_FEATURE_NOT_SUPPORTED", InitError::DRIVER_CONFIG_FEATURE_NOT_SUPPORTED},
            {"DRIVER_LIB_LOAD_ERROR", InitError::DRIVER_LIB_LOAD_ERROR},
            {"DRIVER_INIT_ERROR", InitError::DRIVER_INIT_ERROR},
            {"DRIVER_VERSION_ERROR", InitError::DRIVER_VERSION_ERROR},
            {"PLATFORM_ERROR", InitError::PLATFORM_ERROR},
            {"SESSION_LOAD_ERROR", InitError::SESSION_LOAD_ERROR}});

ZELTO_ENUM(FusionProviderType, "FusionProviderType",
           {{"UNKNOWN", FusionProviderType::UNKNOWN},
            {"TREKORA_VISION_ONLY", FusionProviderType::TREKORA_VISION_ONLY},
            {"TREKORA_FUSION", FusionProviderType::TREKORA_FUSION},
            {"PLATFORM_SENSOR_FUSION", FusionProviderType::PLATFORM_SENSOR_FUSION}});

ZELTO_ENUM(PlayModeType, "PlayModeType",
           {{"WEBCAM", PlayModeType::WEBCAM},
            {"SIMULATOR", PlayModeType::SIMULATOR},
            {"RECORDING", PlayModeType::RECORDING}});
