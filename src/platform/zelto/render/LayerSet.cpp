#include "zelto/render/LayerSet.h"

#include <array>

namespace zelto {

namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[2] = "No Ray Hits";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

int LayerSet::LayerByName(std::string_view name) {
    auto& n = Names();
    for (int i = 0; i < 32; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

std::string LayerSet::LayerName(int layer) { return layer >= 0 && layer < 32 ? Names()[layer] : std::string(); }

bool LayerSet::NameLayer(int layer, std::string name) {
    if (layer < 8 || layer >= 32) return false;
    Names()[layer] = std::move(name);
    return true;
}

int LayerSet::MaskOf(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names)
        if (int l = LayerByName(n); l >= 0) mask |= 1 << l;
    return mask;
}

}  // namespace zelto
