/*
 * Loads each JSON asset in the shipped folders through one AssetStore, so a broken file or
 * reference fails here with the store's own reason. LoadAll turns file paths into the names the
 * store expects and is run once for each asset type.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "zelto/AssetStore.h"
#include "zelto/anim/AnimatorGraph.h"
#include "zelto/render/Material.h"
#include "zelto/render/Shader.h"
#include "zelto/render/Sprite.h"
#include "zelto/render/Texture.h"

using namespace zelto;

namespace {

// Every shipped rendering and animation asset loads.
template <class T>
void LoadAll(AssetStore& store, const char* folder) {
    namespace fs = std::filesystem;
    fs::path dir = store.root() / folder;
    int count = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // Other files, such as pictures kept beside their textures, are not assets by themselves.
        if (e.path().extension() != ".json") continue;
        // The name is the path below the folder, without extension and with forward slashes:
        // a/b.json becomes a/b.
        std::string name = fs::relative(e.path(), dir).replace_extension().generic_string();
        SCOPED_TRACE(name);
        EXPECT_NE(store.Load<T>(name), nullptr) << store.lastError();
        ++count;
    }
    // Without this an empty folder would pass, as the loop would check nothing.
    EXPECT_GT(count, 0) << folder;
}

TEST(ShippedAssets, ShadersMaterialsTexturesSpritesAndControllersLoad) {
    AssetStore store;
    LoadAll<Shader>(store, "shaders");
    LoadAll<Material>(store, "materials");
    LoadAll<PixelTexture>(store, "textures");
    LoadAll<Sprite>(store, "sprites");
    LoadAll<AnimatorGraph>(store, "animators");
    auto transparent = store.Load<Material>("ChairBodyTransparent");
    ASSERT_NE(transparent, nullptr);
    EXPECT_EQ(transparent->drawQueue(), Shader::BLENDED_QUEUE);
    EXPECT_EQ(transparent->GetInt("_DstBlend"), 10);
}

}  // namespace
