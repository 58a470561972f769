#pragma once
// What an animator tells about a layer's state.

#include <string_view>

namespace zelto {

struct StateInfo {
    int pathHash = 0;   // hash of "Layer.State"
    int nameHash = 0;  // hash of "State"
    float playedFraction = 0;
    float length = 0;
    float speed = 1;
    bool loop = false;
    // By the state's name or its "Layer.State" path.
    bool Matches(std::string_view name) const;
};

}  // namespace zelto
