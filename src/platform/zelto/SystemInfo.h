#pragma once
// Device facts for the about screen, read from the host where it tells
// (uname, /proc/cpuinfo, /proc/meminfo) and overridable by a device profile.

#include <string>
#include <string_view>

#include "zelto/Engine.h"

namespace zelto {

enum class GraphicsDeviceType { Null, OpenGLES3, Vulkan, OpenGLCore, Metal };
std::string_view GraphicsDeviceTypeName(GraphicsDeviceType type);

class SystemInfo {
public:
    struct Facts {
        std::string deviceName;
        std::string deviceModel;
        std::string operatingSystem;
        int systemMemorySize = 0;    // MB
        int processorCount = 0;
        int processorFrequency = 0;  // MHz
        int graphicsMemorySize = 0;  // MB
        std::string graphicsDeviceName = "Null Device";
        std::string graphicsDeviceVendor = "Zelto";
        GraphicsDeviceType graphicsDeviceType = GraphicsDeviceType::Null;
        std::string graphicsDeviceVersion = "NULL 1.0 [1.0]";
        bool graphicsMultiThreaded = false;

        // What the host says about itself.
        static Facts FromHost();
    };

    // The current engine's facts, read from the host on first use.
    static Facts& Current();
    static Facts& Install(Engine& engine, Facts facts);

    static std::string deviceName() { return Current().deviceName; }
    static std::string deviceModel() { return Current().deviceModel; }
    static std::string operatingSystem() { return Current().operatingSystem; }
    static int systemMemorySize() { return Current().systemMemorySize; }
    static int processorCount() { return Current().processorCount; }
    static int processorFrequency() { return Current().processorFrequency; }
    static int graphicsMemorySize() { return Current().graphicsMemorySize; }
    static std::string graphicsDeviceName() { return Current().graphicsDeviceName; }
    static std::string graphicsDeviceVendor() { return Current().graphicsDeviceVendor; }
    static GraphicsDeviceType graphicsDeviceType() { return Current().graphicsDeviceType; }
    static std::string graphicsDeviceVersion() { return Current().graphicsDeviceVersion; }
    static bool graphicsMultiThreaded() { return Current().graphicsMultiThreaded; }

    // --- host readers, split out so tests can feed them text ---
    // Megabytes of "MemTotal" in a /proc/meminfo text (0 when absent).
    static int ParseMemInfoMB(std::string_view meminfo);
    // The highest "cpu MHz" in a /proc/cpuinfo text, rounded (0 when absent).
    static int ParseCpuInfoMHz(std::string_view cpuinfo);
};

}  // namespace zelto
