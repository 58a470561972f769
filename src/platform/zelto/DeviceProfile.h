#pragma once
// A device profile: the phone the app pretends to run on. The default,
// assets/profiles/phone.json, is a 1080 x 2400 portrait screen with a notch.
//
//   {
//     "name": "phone",
//     "platform": "Android",              optional: LinuxDesktop, Android, IPhone
//     "hasTouch": true,
//     "screen": {"width": 1080, "height": 2400, "dpi": 420,
//                "safeArea": [0, 100, 1080, 2200], "orientation": "Portrait"},
//     "system": {"deviceModel": "...", "systemMemoryMB": 8192, ...}   optional overrides
//   }

#include <filesystem>
#include <optional>
#include <string>

#include "zelto/Application.h"
#include "zelto/Engine.h"
#include "zelto/Math.h"
#include "zelto/Screen.h"
#include "zelto/DeviceInfo.h"
#include "zelto/FieldReader.h"

namespace zelto {

struct DeviceProfile {
    std::string name = "phone";
    std::optional<DevicePlatform> platform;
    bool hasTouch = true;
    int width = 1080;
    int height = 2400;
    float dpi = 420;
    Rect safeArea{0, 100, 1080, 2200};
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    Json system = Json::object();  // DeviceInfo overrides by fact name

    // Throws LoadError naming the file and the key.
    static DeviceProfile Load(const std::filesystem::path& file);
    static DeviceProfile Parse(const Json& json, const std::string& fileName);

    // Sets the engine's screen, touch support, platform and device facts.
    void ApplyTo(Engine& engine) const;
    // The host facts with this profile's overrides.
    DeviceInfo::Facts Facts(DeviceInfo::Facts host) const;
};

}  // namespace zelto
