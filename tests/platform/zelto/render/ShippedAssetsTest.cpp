#include <gtest/gtest.h>

#include <filesystem>

#include "zelto/Resources.h"
#include "zelto/anim/AnimatorController.h"
#include "zelto/render/Material.h"
#include "zelto/render/Shader.h"
#include "zelto/render/Sprite.h"
#include "zelto/render/Texture.h"

using namespace zelto;

namespace {

// Every shipped rendering and animation asset loads.
template <class T>
void LoadAll(const char* folder) {
    namespace fs = std::filesystem;
    fs::path dir = Resources::Instance().root() / folder;
    int count = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().extension() != ".json") continue;
        std::string name = fs::relative(e.path(), dir).replace_extension().generic_string();
        SCOPED_TRACE(name);
        EXPECT_NE(Resources::Instance().Load<T>(name), nullptr) << Resources::Instance().lastError();
        ++count;
    }
    EXPECT_GT(count, 0) << folder;
}

TEST(ShippedAssets, ShadersMaterialsTexturesSpritesAndControllersLoad) {
    LoadAll<Shader>("shaders");
    LoadAll<Material>("materials");
    LoadAll<Texture2D>("textures");
    LoadAll<Sprite>("sprites");
    LoadAll<AnimatorController>("animators");
    auto transparent = Resources::Instance().Load<Material>("ChairBodyTransparent");
    ASSERT_NE(transparent, nullptr);
    EXPECT_EQ(transparent->renderQueue(), Shader::QUEUE_TRANSPARENT);
    EXPECT_EQ(transparent->GetInt("_DstBlend"), 10);
}

}  // namespace
