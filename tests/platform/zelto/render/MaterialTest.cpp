#include <gtest/gtest.h>

#include <filesystem>

#include "support/EngineTest.h"
#include "zelto/Resources.h"
#include "zelto/render/Material.h"
#include "zelto/render/MeshRenderer.h"
#include "zelto/render/Shader.h"
#include "zelto/render/Sprite.h"
#include "zelto/render/Texture.h"

using namespace zelto;

namespace {

// Loads assets from the test data folder, restoring the store afterwards.
class MaterialTest : public testsupport::EngineTest {
protected:
    MaterialTest() : mOldRoot(Resources::Instance().root()) {
        Resources::Instance().SetRoot(std::filesystem::path(KORVAMO_SOURCE_DIR) / "tests/data/render");
    }
    ~MaterialTest() override { Resources::Instance().SetRoot(mOldRoot); }

private:
    std::filesystem::path mOldRoot;
};

TEST_F(MaterialTest, PropertyGuardsAnswerForTheShadersDeclarationsOnly) {
    Material m(Shader::Find("Unlit/Color"));
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_FALSE(m.HasProperty("_MainTex"));
    EXPECT_FALSE(m.HasProperty("_MainTex_ST"));
    EXPECT_EQ(m.GetColor("_Color"), Color::white());  // the shader's default

    Material s(Shader::Find("Standard"));
    EXPECT_TRUE(s.HasProperty("_MainTex_ST"));  // a texture brings its scale and offset
    EXPECT_TRUE(s.HasProperty(Shader::PropertyToID("_Glossiness")));
    EXPECT_FALSE(s.HasProperty("_DetailTex"));
    // Writes to undeclared names are kept but never make the property exist.
    m.SetFloat("_Missing", 3);
    EXPECT_FLOAT_EQ(m.GetFloat("_Missing"), 3);
    EXPECT_FALSE(m.HasProperty("_Missing"));
}

TEST_F(MaterialTest, ValuesKeywordsQueueAndCopiesAreIndependent) {
    Material m(Shader::Find("Standard"));
    m.name = "Chair";
    m.SetColor("_Color", Color::red());
    m.SetInt("_Mode", 3);
    m.SetTextureOffset("_MainTex", {0.25f, 0.5f});
    m.EnableKeyword("_ALPHABLEND_ON");
    m.EnableKeyword("_ALPHABLEND_ON");
    EXPECT_EQ(m.shaderKeywords().size(), 1u);
    EXPECT_EQ(m.renderQueue(), Shader::QUEUE_GEOMETRY);  // -1: the shader's own
    m.SetRenderQueue(3000);
    EXPECT_EQ(m.renderQueue(), 3000);

    auto copy = std::make_shared<Material>(m);
    copy->name = "Copy of " + m.name;
    copy->hideFlags = HideFlags::DontSave;
    copy->SetColor("_Color", Color::blue());
    copy->DisableKeyword("_ALPHABLEND_ON");
    copy->SetRenderQueue(-1);
    EXPECT_EQ(m.color(), Color::red());
    EXPECT_TRUE(m.IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_FALSE(copy->IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_EQ(copy->GetInt("_Mode"), 3);
    EXPECT_EQ(copy->GetTextureOffset("_MainTex"), (Vector2{0.25f, 0.5f}));
    EXPECT_EQ(copy->renderQueue(), Shader::QUEUE_GEOMETRY);
    EXPECT_TRUE(copy->neverSave());
    EXPECT_FALSE(m.neverSave());
}

TEST_F(MaterialTest, AssetsLoadWithTheirShaderTexturesAndSprites) {
    auto m = Resources::Instance().Load<Material>("Ghost");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->shader()->name(), "Effects/Fade");
    EXPECT_EQ(m->renderQueue(), 3000);
    EXPECT_TRUE(m->IsKeywordEnabled("_FADE_ON"));
    EXPECT_FLOAT_EQ(m->GetFloat("_Alpha"), 0.25f);
    EXPECT_EQ(m->GetInt("_Steps"), 4);
    EXPECT_EQ(m->GetVector("_Center"), (Vector4{0, 0, 0, 1}));
    EXPECT_NEAR(m->color().a, 128 / 255.0f, 1e-6f);
    auto tex = std::dynamic_pointer_cast<Texture2D>(m->mainTexture());
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 2);
    EXPECT_EQ(tex->wrapMode, TextureWrapMode::Clamp);
    EXPECT_EQ(tex->GetPixel32(1, 0), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(tex->GetPixel32(5, 5), (Color32{0, 0, 0, 255}));  // clamped to the corner
    EXPECT_EQ(m->GetTextureScale("_MainTex"), (Vector2{2, 2}));

    auto sprite = Resources::Instance().Load<Sprite>("CheckerCorner");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture(), tex);  // one texture, loaded once
    EXPECT_EQ(sprite->size(), (Vector2{1, 1}));

    EXPECT_EQ(Resources::Instance().Load<Material>("Broken"), nullptr);
    EXPECT_NE(Resources::Instance().lastError().find("_NoSuchThing"), std::string::npos);
}

TEST_F(MaterialTest, RendererMakesItsOwnMaterialOnFirstAccess) {
    auto shared = std::make_shared<Material>(Shader::Find("Standard"));
    shared->name = "ChairBody";
    auto frame = std::make_shared<Material>(Shader::Find("Standard"));
    auto* r = GameObject::Create("Chair")->AddComponent<MeshRenderer>();
    r->SetSharedMaterials({shared, frame});

    auto own = r->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->name, "ChairBody (Instance)");
    EXPECT_EQ(r->material(), own);  // made once
    EXPECT_EQ(r->sharedMaterial(), own);
    own->SetColor(Color::green());
    EXPECT_EQ(shared->color(), Color::white());
    EXPECT_EQ(r->sharedMaterials()[1], frame);

    r->SetSharedMaterial(shared);  // a new shared material gets a new instance on access
    EXPECT_NE(r->material(), own);
}

}  // namespace
