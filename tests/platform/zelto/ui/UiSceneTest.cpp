/*
 * Builds a small UI from scene JSON and checks that the data survives the whole trip: parsed into
 * objects, laid out on the 1080 x 2400 screen, hit by a tap and copied. The button's onClick names
 * the toggle by its id, so a press is seen as a change in the toggle's state. The same binding is
 * pressed again on a duplicate, where it has to lead to the copy's toggle.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "zelto/Input.h"
#include "zelto/Duplicate.h"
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
   "components": [{"type": "Canvas", "fields": {"stackOrder": 2}}],
   "children": [
     {"name": "Flash", "id": "flash", "layer": 5,
      "transform": {"type": "RectTransform", "lowerLeftAnchor": [1, 0], "upperRightAnchor": [1, 0], "pivot": [1, 0],
                    "extraSize": [100, 60], "pivotOffset": [-20, 20]},
      "components": [{"type": "Image", "fields": {"color": "#FF0000", "fillAmount": 3}},
                     {"type": "Toggle", "id": "toggle", "fields": {"checked": false}}]},
     {"name": "Button", "layer": 5,
      "transform": {"type": "RectTransform", "extraSize": [200, 80]},
      "components": [{"type": "Image"},
                     {"type": "Button", "fields": {"onClick": [
                        {"target": "toggle", "component": "Toggle", "method": "SetChecked", "arg": true}]}}]}
   ]}
]})";

TEST_F(UiSceneTest, SceneFilesBuildUiThatScriptedTapsDrive) {
    auto doc = SceneDocument::Parse(kScene, "ui.json");
    for (SceneObject* root : doc->Build(engine)) root->SetHeld(false);
    SceneObject* flash = engine.activeScene().Find("Canvas/Flash");
    ASSERT_NE(flash, nullptr);
    auto* image = flash->FindComponent<Image>();
    EXPECT_EQ(image->color, Color::red());
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);  // clamped on load too
    auto* toggle = flash->FindComponent<Toggle>();
    EXPECT_FALSE(toggle->checked());

    std::string error;
    auto flashPoint = Input::ScreenPointOf(engine, "Canvas/Flash", error);
    ASSERT_TRUE(flashPoint.has_value()) << error;
    // Anchor and pivot are both the lower right corner, so the 100 x 60 box has its right edge at
    // 1080 - 20 = 1060 and its bottom edge at 20; half its size further in, the centre is (1010,
    // 50).
    EXPECT_EQ(*flashPoint, (Vector2{1080 - 20 - 50, 20 + 30}));

    auto buttonPoint = Input::ScreenPointOf(engine, "Canvas/Button", error);
    ASSERT_TRUE(buttonPoint.has_value()) << error;
    Input::Of(engine).Tap(*buttonPoint);
    Frames(2);
    EXPECT_TRUE(toggle->checked());  // through the button's bound call

    // A copy keeps the layout and points its own button at its own toggle.
    SceneObject* canvas = engine.activeScene().Find("Canvas");
    SceneObject* copy = Duplicate(*canvas);
    auto* copyFlash = copy->transform().Find("Flash");
    ASSERT_NE(copyFlash, nullptr);
    auto& rt = static_cast<RectTransform&>(*copyFlash);
    EXPECT_EQ(rt.pivotOffset(), (Vector2{-20, 20}));
    EXPECT_EQ(rt.extraSize(), (Vector2{100, 60}));
    auto* copyToggle = copyFlash->sceneObject().FindComponent<Toggle>();
    // The tap left the original checked. Both toggles are cleared first, so that the press shows
    // which of the two it reached.
    copyToggle->SetCheckedQuietly(false);
    toggle->SetCheckedQuietly(false);
    copy->transform().Find("Button")->sceneObject().FindComponent<Button>()->Press();
    EXPECT_TRUE(copyToggle->checked());
    EXPECT_FALSE(toggle->checked());
}

}  // namespace
