#pragma once
// Device facts for the about screen, read from the host where it tells
// (uname, /proc/cpuinfo, /proc/meminfo) and overridable by a device profile.

#include <string>
#include <string_view>

#include "zelto/Engine.h"

namespace zelto {

enum class GraphicsApi { Null, Vulkan };
std::string_view GraphicsApiName(GraphicsApi type);

class DeviceInfo {
public:
    struct Facts {
        std::string deviceName;
        std::string deviceModel;
        std::string operatingSystem;
        int systemMemoryMB = 0;    // MB
        int processorCount = 0;
        int processorFrequency = 0;  // MHz
        int graphicsMemoryMB = 0;  // MB
        std::string gpuName = "Null Device";
        std::string gpuVendor = "Zelto";
        GraphicsApi graphicsApi = GraphicsApi::Null;
        std::string graphicsApiVersion = "NULL 1.0 [1.0]";
        bool multithreadedRendering = false;

        // What the host says about itself.
        static Facts FromHost();
    };

    // The engine's facts, read from the host on first use.
    static Facts& Of(Engine& engine);
    static Facts& Install(Engine& engine, Facts facts);

    // --- host readers, split out so tests can feed them text ---
    // Megabytes of "MemTotal" in a /proc/meminfo text (0 when absent).
    static int ParseMemInfoMB(std::string_view meminfo);
    // The highest "cpu MHz" in a /proc/cpuinfo text, rounded (0 when absent).
    static int ParseCpuInfoMHz(std::string_view cpuinfo);
};

}  // namespace zelto
