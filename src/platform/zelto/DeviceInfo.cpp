/*
 * Gathers facts about the machine by reading system text files and uname, and keeps one set of
 * them per engine. The small text helpers cut raw file contents into values, the two parsers turn
 * them into megabytes and megahertz, and ReadHost combines the results. A file that can't be
 * opened reads as empty text, so a missing source leads to a fallback or a zero and not to an
 * error. Of hands out the engine's set, filling it from the host through Install when there is
 * none yet.
 */
#include "zelto/DeviceInfo.h"

#include <sys/utsname.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "zelto/TypeRegistry.h"

namespace zelto {

namespace {
constexpr EnumName<GraphicsApi> GRAPHICS_API_NAMES[] = {{"Null", GraphicsApi::Null}, {"Vulkan", GraphicsApi::Vulkan}};
}  // namespace

ZELTO_ENUM(GraphicsApi, "GraphicsApi", GRAPHICS_API_NAMES);

std::string_view GraphicsApiName(GraphicsApi type) { return NameIn(GRAPHICS_API_NAMES, type, "Null"); }

namespace {

std::string ReadText(const char* path) {
    std::ifstream in(path);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Quotes count as blanks here, so a quoted os-release value comes out bare. For text of blanks
// alone, the first erase gets npos and empties the string; the second then gets npos + 1, which is
// 0, and does nothing.
std::string Trim(std::string s) {
    const char* ws = " \t\r\n\"";
    s.erase(0, s.find_first_not_of(ws));
    s.erase(s.find_last_not_of(ws) + 1);
    return s;
}

// The value of "key<sep>value" lines, first match.
std::string ValueOf(std::string_view text, std::string_view key, char sep) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Splits at the first separator, so the value may contain further ones.
        size_t s = line.find(sep);
        if (s == std::string_view::npos) continue;
        if (Trim(std::string(line.substr(0, s))) == key) return Trim(std::string(line.substr(s + 1)));
    }
    return {};
}

}  // namespace

int DeviceInfo::ParseMemInfoMB(std::string_view meminfo) {
    std::string v = ValueOf(meminfo, "MemTotal", ':');  // "16318412 kB"
    if (v.empty()) return 0;
    // atoll stops at the blank before the unit: "16318412 kB" gives 16318412, and the division
    // rounds down to 15935 MB.
    long long kb = std::atoll(v.c_str());
    return static_cast<int>(kb / 1024);
}

int DeviceInfo::ParseCpuInfoMHz(std::string_view cpuinfo) {
    double best = 0;
    size_t pos = 0;
    while (pos < cpuinfo.size()) {
        size_t end = cpuinfo.find('\n', pos);
        if (end == std::string_view::npos) end = cpuinfo.size();
        std::string_view line = cpuinfo.substr(pos, end - pos);
        pos = end + 1;
        // rfind with position 0 matches at the line's start only, so it is a prefix test.
        if (line.rfind("cpu MHz", 0) != 0) continue;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        best = std::max(best, std::atof(std::string(line.substr(colon + 1)).c_str()));
    }
    return static_cast<int>(std::lround(best));
}

namespace {
DeviceInfo::Facts ReadHost() {
    DeviceInfo::Facts f;
    utsname u{};
    std::string machine = "unknown";
    if (uname(&u) == 0) {
        f.deviceName = u.nodename;
        machine = u.machine;
        std::string os = std::string(u.sysname) + " " + u.release;
        std::string pretty = ValueOf(ReadText("/etc/os-release"), "PRETTY_NAME", '=');
        if (!pretty.empty()) os += " " + pretty;
        // The pointer size tells how this program was built, which may differ from the system: a
        // 32-bit build on a 64-bit system reports 32bit.
        f.operatingSystem = os + (sizeof(void*) == 8 ? " 64bit" : " 32bit");
    }
    std::string model = Trim(ReadText("/sys/devices/virtual/dmi/id/product_name"));
    f.deviceModel = model.empty() ? "PC (" + machine + ")" : model;
    f.systemMemoryMB = DeviceInfo::ParseMemInfoMB(ReadText("/proc/meminfo"));
    // The standard library returns 0 here when it can't tell the count.
    f.processorCount = static_cast<int>(std::thread::hardware_concurrency());
    f.processorFrequency = DeviceInfo::ParseCpuInfoMHz(ReadText("/proc/cpuinfo"));
    // Some systems list no "cpu MHz" line. The fallback file holds kHz, so 3600000 becomes 3600.
    if (f.processorFrequency == 0) {
        std::string khz = Trim(ReadText("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"));
        if (!khz.empty()) f.processorFrequency = static_cast<int>(std::atoll(khz.c_str()) / 1000);
    }
    return f;
}
}  // namespace

DeviceInfo::Facts DeviceInfo::Facts::FromHost() {
    static const Facts host = ReadHost();  // the host does not change during a run
    return host;
}

DeviceInfo::Facts& DeviceInfo::Install(Engine& engine, Facts facts) {
    // Assigns into the existing object instead of replacing it, so references handed out earlier
    // stay valid and see the new facts.
    if (Facts* existing = engine.Get<Facts>()) {
        *existing = std::move(facts);
        return *existing;
    }
    return engine.Set(std::make_shared<Facts>(std::move(facts)));
}

DeviceInfo::Facts& DeviceInfo::Of(Engine& engine) {
    if (Facts* existing = engine.Get<Facts>()) return *existing;
    return Install(engine, Facts::FromHost());
}

}  // namespace zelto
