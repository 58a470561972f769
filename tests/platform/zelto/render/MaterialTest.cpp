/*
 * Checks how materials answer for properties, keep their values, load from assets and are shared
 * between renderers. A material takes its defaults and declared properties from its shader, found
 * through the engine's AssetStore, and holds its own values over them. Copies must not write back
 * to their source, whether made by the copy constructor or by a renderer on first access to its
 * material.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/EngineTest.h"
#include "zelto/AssetStore.h"
#include "zelto/render/Material.h"
#include "zelto/render/MeshRenderer.h"
#include "zelto/render/Shader.h"
#include "zelto/render/Sprite.h"
#include "zelto/render/Texture.h"

using namespace zelto;

namespace {

// Loads assets from the test data folder; the store is the test's engine's own.
class MaterialTest : public testsupport::EngineTest {
protected:
    // The root is set before any test body runs, because Shader::Find and Load both look under it.
    MaterialTest() { AssetStore::Of(engine).SetRoot(std::filesystem::path(KORVAMO_SOURCE_DIR) / "tests/data/render"); }
};

TEST_F(MaterialTest, PropertyGuardsAnswerForTheShadersDeclarationsOnly) {
    Material m(Shader::Find(AssetStore::Of(engine), "Unlit/Color"));
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_FALSE(m.HasProperty("_BaseTexture"));
    EXPECT_FALSE(m.HasProperty("_BaseTexture_TS"));
    EXPECT_EQ(m.GetColor("_Color"), Color::white());  // the shader's default

    Material s(Shader::Find(AssetStore::Of(engine), "Shaded"));
    EXPECT_TRUE(s.HasProperty("_BaseTexture_TS"));  // a texture brings its scale and offset
    // The id from IdForName must lead to the same property as the name itself.
    EXPECT_TRUE(s.HasProperty(Shader::IdForName("_Shine")));
    EXPECT_FALSE(s.HasProperty("_DetailTex"));
    // Writes to undeclared names are kept but never make the property exist.
    m.SetFloat("_Missing", 3);
    // The value is read back although the shader does not declare the name, so a successful read
    // is no proof that a property exists.
    EXPECT_FLOAT_EQ(m.GetFloat("_Missing"), 3);
    EXPECT_FALSE(m.HasProperty("_Missing"));
}

TEST_F(MaterialTest, ValuesKeywordsQueueAndCopiesAreIndependent) {
    Material m(Shader::Find(AssetStore::Of(engine), "Shaded"));
    m.name = "Chair";
    m.SetColor("_Color", Color::red());
    m.SetInt("_BlendMode", 3);
    m.SetTextureShift("_BaseTexture", {0.25f, 0.5f});
    m.AddKeyword("_ALPHABLEND_ON");
    // Added twice on purpose: keywords form a set, so the count stays at 1 and one RemoveKeyword
    // would be enough.
    m.AddKeyword("_ALPHABLEND_ON");
    EXPECT_EQ(m.keywordsOn().size(), 1u);
    EXPECT_EQ(m.drawQueue(), Shader::OPAQUE_QUEUE);  // -1: the shader's own
    m.SetDrawQueue(3000);
    EXPECT_EQ(m.drawQueue(), 3000);

    // The copy is taken after all values are set, so it starts with the blend mode, texture shift,
    // keyword and queue of the source. What follows changes the copy and then looks at both.
    auto copy = std::make_shared<Material>(m);
    copy->name = "Copy of " + m.name;
    copy->assetFlags = AssetFlags::NeverSave;
    copy->SetColor("_Color", Color::blue());
    copy->RemoveKeyword("_ALPHABLEND_ON");
    // -1 drops the 3000 copied from the source, so the copy falls back to its shader's queue.
    copy->SetDrawQueue(-1);
    EXPECT_EQ(m.color(), Color::red());
    EXPECT_TRUE(m.KeywordOn("_ALPHABLEND_ON"));
    EXPECT_FALSE(copy->KeywordOn("_ALPHABLEND_ON"));
    EXPECT_EQ(copy->GetInt("_BlendMode"), 3);
    EXPECT_EQ(copy->GetTextureShift("_BaseTexture"), (Vector2{0.25f, 0.5f}));
    EXPECT_EQ(copy->drawQueue(), Shader::OPAQUE_QUEUE);
    EXPECT_TRUE(copy->neverSave());
    EXPECT_FALSE(m.neverSave());
}

TEST_F(MaterialTest, AssetsLoadWithTheirShaderTexturesAndSprites) {
    auto m = AssetStore::Of(engine).Load<Material>("Ghost");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->shader()->name(), "Effects/Fade");
    EXPECT_EQ(m->drawQueue(), 3000);
    EXPECT_TRUE(m->KeywordOn("_FADE_ON"));
    EXPECT_FLOAT_EQ(m->GetFloat("_Alpha"), 0.25f);
    EXPECT_EQ(m->GetInt("_Steps"), 4);
    EXPECT_EQ(m->GetVector("_Center"), (Vector4{0, 0, 0, 1}));
    EXPECT_NEAR(m->color().a, 128 / 255.0f, 1e-6f);
    // baseTexture returns the general texture type; the cast is needed to reach the pixels and the
    // size.
    auto tex = std::dynamic_pointer_cast<PixelTexture>(m->baseTexture());
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 2);
    EXPECT_EQ(tex->wrapMode, TextureWrap::Clamp);
    EXPECT_EQ(tex->PixelAt(1, 0), (ColorBytes{255, 255, 255, 255}));
    EXPECT_EQ(tex->PixelAt(5, 5), (ColorBytes{0, 0, 0, 255}));  // clamped to the corner
    EXPECT_EQ(m->GetTextureTiling("_BaseTexture"), (Vector2{2, 2}));

    auto sprite = AssetStore::Of(engine).Load<Sprite>("CheckerCorner");
    ASSERT_NE(sprite, nullptr);
    // Compares pointers: the sprite must hold the very texture the material loaded, not an equal
    // one.
    EXPECT_EQ(sprite->texture(), tex);  // one texture, loaded once
    EXPECT_EQ(sprite->size(), (Vector2{1, 1}));

    // A failed load returns null, and lastError then names the property at fault. It is read
    // straight after, before another load can replace it.
    EXPECT_EQ(AssetStore::Of(engine).Load<Material>("Broken"), nullptr);
    EXPECT_NE(AssetStore::Of(engine).lastError().find("_NoSuchThing"), std::string::npos);
}

TEST_F(MaterialTest, RendererMakesItsOwnMaterialOnFirstAccess) {
    auto shared = std::make_shared<Material>(Shader::Find(AssetStore::Of(engine), "Shaded"));
    shared->name = "ChairBody";
    auto frame = std::make_shared<Material>(Shader::Find(AssetStore::Of(engine), "Shaded"));
    auto* r = engine.CreateSceneObject("Chair")->Attach<MeshRenderer>();
    // Two slots, so the test can tell whether making an instance for the first touches the second.
    r->SetSlotMaterials({shared, frame});

    auto own = r->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->name, "ChairBody (Instance)");
    EXPECT_EQ(r->material(), own);  // made once
    // Once the instance exists, slotMaterial returns it too and no longer the shared one.
    EXPECT_EQ(r->slotMaterial(), own);
    own->SetColor(Color::green());
    // White is the shader's default, so the green written to the instance did not reach the shared
    // material.
    EXPECT_EQ(shared->color(), Color::white());
    EXPECT_EQ(r->slotMaterials()[1], frame);

    r->SetSlotMaterial(shared);  // a new shared material gets a new instance on access
    // own is still held here, so its address cannot be reused and differing pointers do mean a new
    // instance.
    EXPECT_NE(r->material(), own);
}

}  // namespace
