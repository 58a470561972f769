// Two engines alive at once: each keeps its own UI tables, enabled lists,
// render settings, resources and culture.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "zelto/AssetStore.h"
#include "zelto/Engine.h"
#include "zelto/SceneLoader.h"
#include "zelto/Text.h"
#include "zelto/physics/Collider.h"
#include "zelto/physics/Physics.h"
#include "zelto/render/Camera.h"
#include "zelto/render/Light.h"
#include "zelto/render/Material.h"
#include "zelto/render/Shader.h"
#include "zelto/render/Texture.h"
#include "zelto/ui/Button.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/EventSystem.h"
#include "zelto/ui/Graphic.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/UiNodes.h"
#include "zelto/ui/UiWalker.h"

using namespace zelto;

namespace {

// What one engine's scene holds: a screen canvas filled by a button's image,
// an event system, a camera and a box in front of it.
struct World {
    // Plain pointers to what Populate made; World deletes nothing.
    Canvas* canvas = nullptr;
    Image* image = nullptr;
    Button* button = nullptr;
    EventSystem* events = nullptr;
    Camera* camera = nullptr;
    BoxShape* box = nullptr;
};

// Builds the same scene in whichever engine it is given. Calling it for both engines puts equal
// objects at equal places, so an answer that mixes the engines shows up as an extra or a wrong
// pointer.
World Populate(Engine& engine) {
    World w;
    SceneObject* canvasGo = engine.CreateSceneObject("Canvas", nullptr, std::make_unique<RectTransform>());
    w.canvas = canvasGo->Attach<Canvas>();
    SceneObject* buttonGo = engine.CreateSceneObject("Button", &canvasGo->transform(), std::make_unique<RectTransform>());
    // The cast holds because the button was created with a RectTransform just above.
    auto& rect = static_cast<RectTransform&>(buttonGo->transform());
    // Anchors at (0, 0) and (1, 1) tie the button to the opposite corners of its parent, so it
    // spans the canvas and lies under the point cast at later.
    rect.SetLowerLeftAnchor({0, 0});
    rect.SetUpperRightAnchor({1, 1});
    w.image = buttonGo->Attach<Image>();
    w.button = buttonGo->Attach<Button>();
    w.events = engine.CreateSceneObject("EventSystem")->Attach<EventSystem>();
    w.camera = engine.CreateSceneObject("Camera")->Attach<Camera>();
    SceneObject* boxGo = engine.CreateSceneObject("Box");
    // Five units along +z, in the path of the rays that the test casts from the origin.
    boxGo->transform().localPosition = {0, 0, 5};
    w.box = boxGo->Attach<BoxShape>();
    return w;
}

// Wraps one pointer in a list, so a single comparison checks both the content and the length.
// Naming T, as in Only<Selectable>(button), converts to the base pointer, because vectors of
// different element types can't be compared.
template <class T>
std::vector<T*> Only(T* item) {
    return {item};
}

class TwoEnginesTest : public ::testing::Test {
protected:
    // Both engines are built anew for each test, so settings changed in one test can't reach the
    // next.
    Engine a;
    Engine b;
};

TEST_F(TwoEnginesTest, EnabledListsAndUiNodesStayWithTheirEngine) {
    // Both scenes exist before the first check: a list shared by the engines would hold two
    // entries and differ from Only.
    const World wa = Populate(a);
    const World wb = Populate(b);

    EXPECT_EQ(Canvas::All(a), Only(wa.canvas));
    EXPECT_EQ(Canvas::All(b), Only(wb.canvas));
    EXPECT_EQ(EventSystem::current(a), wa.events);
    EXPECT_EQ(EventSystem::current(b), wb.events);
    EXPECT_EQ(Selectable::allLive(a), Only<Selectable>(wa.button));
    EXPECT_EQ(Selectable::allLive(b), Only<Selectable>(wb.button));
    EXPECT_EQ(Camera::enabledCameras(a), Only(wa.camera));
    EXPECT_EQ(Camera::main(b), wb.camera);
    EXPECT_EQ(Collider::All(a), Only<Collider>(wa.box));
    EXPECT_EQ(Collider::All(b), Only<Collider>(wb.box));

    // Each table knows its own objects' UI parts and none of the other's.
    const SceneObject& imageA = wa.image->sceneObject();
    const SceneObject& imageB = wb.image->sceneObject();
    // An assertion that stops the test, as the next line dereferences the result.
    ASSERT_NE(UiNodes::Of(a).Find(imageA), nullptr);
    EXPECT_EQ(UiNodes::Of(a).Find(imageA)->graphic, wa.image);
    // Null is fine here, and so is an entry for something of b's own. Only finding a's image
    // through b's table fails.
    const UiNode* foreign = UiNodes::Of(b).Find(imageA);
    EXPECT_TRUE(!foreign || foreign->graphic != wa.image);
    foreign = UiNodes::Of(a).Find(imageB);
    EXPECT_TRUE(!foreign || foreign->graphic != wb.image);

    // Casts see their own engine's graphics and colliders only.
    std::vector<UiHit> hits;
    UiWalker::Raycast(a, {10, 10}, hits);
    // The button in b covers the same point, so a cast that looked into both engines would give
    // two hits.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].graphic.get(), wa.image);
    RayHit hit;
    ASSERT_TRUE(Physics::Raycast(b, Ray({0, 0, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider, wb.box);
    // Both boxes stand at z 5, so a count of 1 shows that a's box was left out.
    EXPECT_EQ(Physics::FindHits(b, Ray({0, 0, 0}, {0, 0, 1})).size(), 1u);

    // Switching things off in one engine leaves the other's lists as they were.
    wa.canvas->SetEnabled(false);
    wa.events->SetEnabled(false);
    wa.camera->SetEnabled(false);
    wa.box->SetEnabled(false);
    wa.button->SetEnabled(false);
    EXPECT_TRUE(Canvas::All(a).empty());
    EXPECT_EQ(EventSystem::current(a), nullptr);
    EXPECT_EQ(Camera::main(a), nullptr);
    EXPECT_TRUE(Collider::All(a).empty());
    EXPECT_TRUE(Selectable::allLive(a).empty());
    EXPECT_EQ(Canvas::All(b), Only(wb.canvas));
    EXPECT_EQ(EventSystem::current(b), wb.events);
    EXPECT_EQ(Camera::main(b), wb.camera);
    EXPECT_EQ(Collider::All(b), Only<Collider>(wb.box));
    EXPECT_EQ(Selectable::allLive(b), Only<Selectable>(wb.button));
}

TEST_F(TwoEnginesTest, RenderSettingsAssetsAndCultureStayWithTheirEngine) {
    SceneLighting::Of(a).ambientIntensity = 0.25f;
    SceneLighting::Of(a).ambientColor = Color::red();
    // Nothing has written to b, so this is the value an engine starts with.
    EXPECT_FLOAT_EQ(SceneLighting::Of(b).ambientIntensity, 1.0f);
    EXPECT_FALSE(SceneLighting::Of(b).ambientColor == Color::red());

    AssetStore& storeA = AssetStore::Of(a);
    AssetStore& storeB = AssetStore::Of(b);
    ASSERT_NE(&storeA, &storeB);
    storeA.Add<Template>("OnlyInA", Template::FromText(R"({"objects": [{"name": "T"}]})", "OnlyInA"));
    EXPECT_NE(storeA.Load<Template>("OnlyInA"), nullptr);
    // An unknown name loads as null, which shows that the template added to the first store isn't
    // visible in the second.
    EXPECT_EQ(storeB.Load<Template>("OnlyInA"), nullptr);

    // Loaded assets are cached per store: one engine's changes never reach the other's.
    auto chairA = storeA.Load<Material>("ChairBody");
    auto chairB = storeB.Load<Material>("ChairBody");
    ASSERT_NE(chairA, nullptr);
    ASSERT_NE(chairB, nullptr);
    EXPECT_NE(chairA, chairB);
    // Within one store a second load gives back the same object. That makes the inequality above a
    // matter of separate stores, not of a fresh copy for every call.
    EXPECT_EQ(storeA.Load<Material>("ChairBody"), chairA);
    // Changes the cached object itself, so whoever loads this material from the first store gets
    // the new colour.
    chairA->SetColor(Color::green());
    EXPECT_FALSE(chairB->color() == Color::green());

    // So are the built-ins: shaders, plain textures and the default UI material.
    EXPECT_NE(Shader::Find(storeA, "Shaded"), Shader::Find(storeB, "Shaded"));
    // Finding twice in one store gives the same shader, so the difference above comes from the
    // stores.
    EXPECT_EQ(Shader::Find(storeA, "Shaded"), Shader::Find(storeA, "Shaded"));
    auto whiteA = PixelTexture::plainWhite(storeA);
    ASSERT_NE(whiteA, nullptr);
    EXPECT_NE(whiteA, PixelTexture::plainWhite(storeB));
    // Paints the first store's cached white texture black in place. The second store's pixel must
    // still read 255 in every channel.
    whiteA->Fill({0, 0, 0, 255});
    EXPECT_EQ(PixelTexture::plainWhite(storeB)->PixelAt(0, 0), (ColorBytes{255, 255, 255, 255}));
    auto uiA = Graphic::defaultUiMaterial(a);
    ASSERT_NE(uiA, nullptr);
    EXPECT_NE(uiA, Graphic::defaultUiMaterial(b));
    EXPECT_EQ(uiA->baseTexture(), whiteA);  // its own store's white texture

    // Moves only the first store's root; the second still has the one that stores start with.
    storeA.SetRoot(std::filesystem::temp_directory_path());
    EXPECT_EQ(storeB.root(), AssetStore::StartRoot());

    EXPECT_TRUE(Culture::TrySet(a, "pt-BR"));
    EXPECT_EQ(Culture::Of(a).name(), "pt-BR");
    EXPECT_EQ(Culture::Of(b).name(), "en-US");
    // The same number is written with each engine's own decimal sign: a comma for pt-BR and a
    // point for en-US.
    EXPECT_EQ(ToString(0.5f, Culture::Of(a)), "0,5");
    EXPECT_EQ(ToString(0.5f, Culture::Of(b)), "0.5");
}

}  // namespace
