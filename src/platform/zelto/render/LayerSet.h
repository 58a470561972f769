#pragma once
// Layers by name: 32 layers, of which "Default", "No Ray Hits" (skipped by
// raycasts unless asked for) and "UI" are named. The names are fixed: nothing
// renames a layer at run time.

#include <initializer_list>
#include <string>
#include <string_view>

namespace zelto {

struct LayerSet {
    int value = -1;  // bit per layer; everything by default

    static constexpr int DEFAULT = 0;
    static constexpr int NO_RAY_HITS = 2;
    static constexpr int UI = 5;

    // -1 for an unknown name.
    static int LayerByName(std::string_view name);
    // "" for an unnamed layer.
    static std::string LayerName(int layer);
    static int MaskOf(std::initializer_list<std::string_view> names);

    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value & (1 << layer)) != 0; }
};

}  // namespace zelto
