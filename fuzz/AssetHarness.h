#pragma once
// The asset harnesses: the input is written as an asset file into an assets
// folder of the scratch folder, beside a few small assets it may name, and
// loaded through a fresh store as the app loads it. A refusal must name the
// file, and say in our own words what is wrong.
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "zelto/AssetStore.h"

namespace fuzzsupport {

using zelto::AssetStore;

inline const std::filesystem::path& AssetRoot() {
    static const std::filesystem::path root = [] {
        WriteScratch("assets/textures/Small.json", R"({"width": 4, "height": 2, "fill": [1, 0, 0, 1]})");
        WriteScratch("assets/shaders/Plain.json",
                     R"({"properties": [{"name": "_Color", "type": "Color"}, {"name": "_Tex", "type": "Texture", "default": "white"}]})");
        return ScratchDir() / "assets";
    }();
    return root;
}

template <class T>
void LoadAsset(const char* folder, const uint8_t* data, size_t size) {
    Setup(data, size);
    const auto& root = AssetRoot();
    const auto file = WriteScratch(std::filesystem::path("assets") / folder / "Fuzz.json", Text(data, size));
    AssetStore store;
    store.SetRoot(root);
    if (store.Load<T>("Fuzz")) return;
    const std::string& error = store.lastError();
    CheckMessage(error);
    if (error.rfind(file.string() + ": ", 0) != 0) {
        std::fprintf(stderr, "fuzz: the refusal does not name the file: %s\n", error.c_str());
        std::abort();
    }
}

}  // namespace fuzzsupport
