#pragma once
// Layers by name: 32 layers, the engine's built-in ones named.

#include <string>
#include <string_view>

namespace zelto {

struct LayerMask {
    int value = -1;  // bit per layer; everything by default

    static constexpr int DEFAULT = 0;
    static constexpr int IGNORE_RAYCAST = 2;
    static constexpr int UI = 5;

    // -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer.
    static std::string LayerToName(int layer);
    // Names a user layer (8..31); false when the index is not free to name.
    static bool SetLayerName(int layer, std::string name);
    static int GetMask(std::initializer_list<std::string_view> names);

    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value & (1 << layer)) != 0; }
};

}  // namespace zelto
