#pragma once
// One area dataset found on the device's storage: its folder's name (also
// the target's name and its description's base name) and the folder's path.

#include <string>

struct DatasetUnit {
    std::string Name;
    std::string Path;
    bool operator==(const DatasetUnit&) const = default;
};
