#include <gtest/gtest.h>

#include "UiFixture.h"
#include "zelto/Input.h"
#include "zelto/Instantiate.h"
#include "zelto/SceneLoader.h"
#include "zelto/ui/Button.h"
#include "zelto/ui/EventSystem.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/Toggle.h"

using namespace zelto;

namespace {

class UiSceneTest : public testsupport::UiTest {};

const char* kScene = R"({"objects": [
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "Canvas", "layer": 5, "transform": {"type": "RectTransform"},
   "components": [{"type": "Canvas", "fields": {"sortingOrder": 2}}],
   "children": [
     {"name": "Flash", "id": "flash", "layer": 5,
      "transform": {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                    "sizeDelta": [100, 60], "anchoredPosition": [-20, 20]},
      "components": [{"type": "Image", "fields": {"color": "#FF0000", "fillAmount": 3}},
                     {"type": "Toggle", "id": "toggle", "fields": {"isOn": false}}]},
     {"name": "Button", "layer": 5,
      "transform": {"type": "RectTransform", "sizeDelta": [200, 80]},
      "components": [{"type": "Image"},
                     {"type": "Button", "fields": {"onClick": [
                        {"target": "toggle", "component": "Toggle", "method": "SetIsOn", "arg": true}]}}]}
   ]}
]})";

TEST_F(UiSceneTest, SceneFilesBuildUiThatScriptedTapsDrive) {
    auto doc = SceneDocument::Parse(kScene, "ui.json");
    for (GameObject* root : doc->Build(engine)) root->SetHeld(false);
    GameObject* flash = engine.activeScene().Find("Canvas/Flash");
    ASSERT_NE(flash, nullptr);
    auto* image = flash->GetComponent<Image>();
    EXPECT_EQ(image->color, Color::red());
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);  // clamped on load too
    auto* toggle = flash->GetComponent<Toggle>();
    EXPECT_FALSE(toggle->isOn());

    std::string error;
    auto flashPoint = Input::ScreenPointOf(engine, "Canvas/Flash", error);
    ASSERT_TRUE(flashPoint.has_value()) << error;
    EXPECT_EQ(*flashPoint, (Vector2{1080 - 20 - 50, 20 + 30}));

    auto buttonPoint = Input::ScreenPointOf(engine, "Canvas/Button", error);
    ASSERT_TRUE(buttonPoint.has_value()) << error;
    Input::Current().Tap(*buttonPoint);
    Frames(2);
    EXPECT_TRUE(toggle->isOn());  // through the button's bound call

    // A copy keeps the layout and points its own button at its own toggle.
    GameObject* canvas = engine.activeScene().Find("Canvas");
    GameObject* copy = Instantiate(*canvas);
    auto* copyFlash = copy->transform().Find("Flash");
    ASSERT_NE(copyFlash, nullptr);
    auto& rt = static_cast<RectTransform&>(*copyFlash);
    EXPECT_EQ(rt.anchoredPosition(), (Vector2{-20, 20}));
    EXPECT_EQ(rt.sizeDelta(), (Vector2{100, 60}));
    auto* copyToggle = copyFlash->gameObject().GetComponent<Toggle>();
    copyToggle->SetIsOnWithoutNotify(false);
    toggle->SetIsOnWithoutNotify(false);
    copy->transform().Find("Button")->gameObject().GetComponent<Button>()->Press();
    EXPECT_TRUE(copyToggle->isOn());
    EXPECT_FALSE(toggle->isOn());
}

}  // namespace
