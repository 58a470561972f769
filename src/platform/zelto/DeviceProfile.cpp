/*
 * Turns a JSON device profile into checked settings and puts them into an engine. Parse starts
 * from the struct's defaults, overwrites what the file names, and throws a LoadError at the first
 * unknown key or unfit value, so a returned profile has passed its checks. Device facts are kept
 * as JSON, since they can be merged only once the host's facts are at hand; ApplyFact serves both
 * the check at load and that later merge. ApplyTo then writes the screen, touch, platform and
 * device facts into the engine's services.
 */
#include "zelto/DeviceProfile.h"

#include "zelto/DataFile.h"
#include "zelto/Input.h"

namespace zelto {

namespace {

// Never returns, which lets callers use a value right after the check without an else branch.
[[noreturn]] void Bad(const std::string& file, const std::string& key, const std::string& what) {
    throw LoadError(file + ": " + key + ": " + what);
}

int PositiveInt(const Json& v, const std::string& file, const std::string& key) {
    // The range is tested on 64 bits before the value is narrowed to int. 0 and 100001 are both
    // refused, 100000 passes.
    if (!v.is_number_integer() || v.get<int64_t>() <= 0 || v.get<int64_t>() > 100000)
        Bad(file, key, "expected a positive integer, got " + ValueExcerpt(v));
    return v.get<int>();
}

template <class E>
E EnumValue(const Json& v, const std::string& file, const std::string& key) {
    // The enum's names come from the type registry, so E has to be registered there. An
    // unregistered enum gives the same error as an unknown name.
    const EnumInfo* info = TypeRegistry::Instance().FindEnum(typeid(E));
    int value = 0;
    if (!info || !v.is_string() || !ParseEnum(*info, v, value)) Bad(file, key, "unknown value " + ValueExcerpt(v));
    return static_cast<E>(value);
}

// Reads one device fact override into the facts, checking its kind.
void ApplyFact(DeviceInfo::Facts& f, const std::string& key, const Json& v, const std::string& file) {
    auto text = [&](std::string& out) {
        if (!v.is_string()) Bad(file, "system." + key, "expected a string, got " + ValueExcerpt(v));
        out = v.get<std::string>();
    };
    auto number = [&](int& out) {
        // Zero is allowed here, unlike in PositiveInt, and the upper bound keeps the value within
        // an int.
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > INT32_MAX)
            Bad(file, "system." + key, "expected a whole number, got " + ValueExcerpt(v));
        out = v.get<int>();
    };
    if (key == "deviceName") text(f.deviceName);
    else if (key == "deviceModel") text(f.deviceModel);
    else if (key == "operatingSystem") text(f.operatingSystem);
    else if (key == "systemMemoryMB") number(f.systemMemoryMB);
    else if (key == "processorCount") number(f.processorCount);
    else if (key == "processorFrequency") number(f.processorFrequency);
    else if (key == "graphicsMemoryMB") number(f.graphicsMemoryMB);
    else if (key == "gpuName") text(f.gpuName);
    else if (key == "gpuVendor") text(f.gpuVendor);
    else if (key == "graphicsApiVersion") text(f.graphicsApiVersion);
    else if (key == "graphicsApi") f.graphicsApi = EnumValue<GraphicsApi>(v, file, "system." + key);
    else if (key == "multithreadedRendering") {
        if (!v.is_boolean()) Bad(file, "system." + key, "expected true or false");
        f.multithreadedRendering = v.get<bool>();
    } else {
        // A misspelled fact is an error, so an override can't be dropped unnoticed.
        Bad(file, "system." + key, "unknown device fact");
    }
}

}  // namespace

DeviceProfile DeviceProfile::Load(const std::filesystem::path& file) {
    return Parse(ReadJsonFile(file, "the device profile"), file.string());
}

DeviceProfile DeviceProfile::Parse(const Json& j, const std::string& file) {
    if (!j.is_object()) throw LoadError(file + ": a device profile is a JSON object");
    DeviceProfile p;
    // Remembers whether the file set a safe area, because the struct's default one is laid out for
    // the default screen size.
    bool safeAreaGiven = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = *it;
        if (k == "comment") continue;
        if (k == "name") {
            if (!v.is_string()) Bad(file, k, "expected a string");
            p.name = v.get<std::string>();
        } else if (k == "platform") {
            p.platform = EnumValue<DevicePlatform>(v, file, k);
            if (*p.platform == DevicePlatform::DesktopEditor) Bad(file, k, "the editor is chosen with --editor");
        } else if (k == "hasTouch") {
            if (!v.is_boolean()) Bad(file, k, "expected true or false");
            p.hasTouch = v.get<bool>();
        } else if (k == "screen") {
            if (!v.is_object()) Bad(file, k, "expected an object");
            for (auto s = v.begin(); s != v.end(); ++s) {
                const std::string key = "screen." + s.key();
                if (s.key() == "width") p.width = PositiveInt(*s, file, key);
                else if (s.key() == "height") p.height = PositiveInt(*s, file, key);
                else if (s.key() == "dpi") {
                    if (std::string e = ReadFloat(*s, p.dpi); !e.empty()) Bad(file, key, e);
                    // Written as a negation so that NaN is refused too.
                    if (!(p.dpi > 0)) Bad(file, key, "expected a positive number");
                } else if (s.key() == "safeArea") {
                    if (!s->is_array() || s->size() != 4) Bad(file, key, "expected [x, y, width, height]");
                    float r[4] = {};
                    for (size_t i = 0; i < 4; ++i)
                        if (std::string e = ReadFloat((*s)[i], r[i]); !e.empty())
                            Bad(file, key, "expected [x, y, width, height]: " + e);
                    p.safeArea = Rect{r[0], r[1], r[2], r[3]};
                    safeAreaGiven = true;
                } else if (s.key() == "orientation") {
                    p.orientation = EnumValue<ScreenOrientation>(*s, file, key);
                    if (p.orientation == ScreenOrientation::AutoRotation)
                        Bad(file, key, "the screen starts in a fixed orientation");
                } else {
                    Bad(file, key, "unknown key (width, height, dpi, safeArea, orientation)");
                }
            }
        } else if (k == "system") {
            if (!v.is_object()) Bad(file, k, "expected an object of device facts");
            // A trial run into throwaway facts: a bad override fails at load, with the file's name
            // in the message, and not later in ApplyTo.
            DeviceInfo::Facts check;
            for (auto s = v.begin(); s != v.end(); ++s) ApplyFact(check, s.key(), *s, file);
            p.system = v;
        } else {
            Bad(file, k, "unknown key (name, platform, hasTouch, screen, system)");
        }
    }
    // Has to wait until the loop is over, since width and height may come in any order. A 720 x
    // 1280 screen without a safe area gets 0, 0, 720, 1280. A profile with no screen at all also
    // gets the full 1080 x 2400, not the inset default.
    if (!safeAreaGiven) p.safeArea = Rect{0, 0, float(p.width), float(p.height)};
    const Rect& a = p.safeArea;
    // Touching the border is fine: a right edge of 1080 passes on a width of 1080. This also
    // catches a file that gives a safe area but leaves the width or height at a default too small
    // for it.
    if (a.x < 0 || a.y < 0 || a.width <= 0 || a.height <= 0 || a.rightEdge() > p.width || a.topEdge() > p.height)
        Bad(file, "screen.safeArea", "the safe area must lie inside the screen");
    return p;
}

// The facts come in by value, so the overrides change a copy. Facts the profile doesn't name keep
// the host's value.
DeviceInfo::Facts DeviceProfile::Facts(DeviceInfo::Facts host) const {
    for (auto it = system.begin(); it != system.end(); ++it) ApplyFact(host, it.key(), *it, name);
    return host;
}

void DeviceProfile::ApplyTo(Engine& engine) const {
    Screen& screen = Screen::Of(engine);
    screen.naturalWidth = width;
    screen.naturalHeight = height;
    screen.naturalSafeArea = safeArea;
    screen.dpi = dpi;
    screen.SetStartOrientation(orientation);
    Input::Install(engine).SetHasTouch(hasTouch);
    // Without a platform in the profile, the application keeps the one it has.
    if (platform) Application::Of(engine).SetDevicePlatform(*platform);
    // Starts from the host's facts and not from the installed ones, so overrides of a profile
    // applied earlier don't linger.
    DeviceInfo::Install(engine, Facts(DeviceInfo::Facts::FromHost()));
}

}  // namespace zelto
