/*
 * Translates between layer names and indices through a table of 32 names built at compile time,
 * and folds several names into one bit mask.
 */
#include "zelto/render/LayerSet.h"

#include <array>

namespace zelto {

namespace {
// Fixed for the life of the process: every engine reads the same names.
constexpr std::array<std::string_view, 32> kNames = [] {
    std::array<std::string_view, 32> n{};
    n[LayerSet::DEFAULT] = "Default";
    n[LayerSet::NO_RAY_HITS] = "No Ray Hits";
    n[LayerSet::UI] = "UI";
    return n;
}();
}  // namespace

int LayerSet::LayerByName(std::string_view name) {
    // Unnamed slots hold empty strings; without the empty test, looking up "" would return layer
    // 1.
    for (int i = 0; i < 32; ++i)
        if (!kNames[i].empty() && kNames[i] == name) return i;
    return -1;
}

std::string LayerSet::LayerName(int layer) {
    return layer >= 0 && layer < 32 ? std::string(kNames[layer]) : std::string();
}

int LayerSet::MaskOf(std::initializer_list<std::string_view> names) {
    int mask = 0;
    // Unknown names add no bit; "Default" and "UI" give 1 | 32 = 33.
    for (auto n : names)
        if (int l = LayerByName(n); l >= 0) mask |= 1 << l;
    return mask;
}

}  // namespace zelto
