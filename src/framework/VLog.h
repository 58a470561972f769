#pragma once
// A debug log line, coloured inside the editor and plain on a device.

#include <string>

namespace zelto {
class Engine;
}

class VLog {
public:
    VLog() = delete;

    // `color` is a colour name or value as the rich-text mark-up takes it ("red", "#00FFFF").
    // The engine tells whether the run is inside the editor.
    static void Log(zelto::Engine& engine, const std::string& color, const std::string& log);
};
