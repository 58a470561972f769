#pragma once
// A debug log line, coloured inside the editor and plain on a device.

#include <string>

class VLog {
public:
    VLog() = delete;

    // `color` is a colour name or value as the rich-text mark-up takes it ("red", "#00FFFF").
    static void Log(const std::string& color, const std::string& log);
};
