/*
 * Checks what UI graphics report after a fade, a fill, a picture change or a slider move. Fades
 * advance frame by frame on the engine's time, so those tests count steps and frame lengths to get
 * the expected alpha; the other results can be read straight after the call.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "zelto/render/Sprite.h"
#include "zelto/render/Texture.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/RawImage.h"
#include "zelto/ui/Slider.h"

using namespace zelto;

namespace {

class GraphicTest : public testsupport::UiTest {
protected:
    Image* MakeImage() {
        Canvas* canvas = MakeCanvas("Canvas");
        return MakeBox("Image", &canvas->transform(), {0, 0}, {100, 100})->Attach<Image>();
    }
};

TEST_F(GraphicTest, CrossFadeMovesTheRenderedAlphaLinearlyAndANewFadeReplacesIt) {
    Image* image = MakeImage();
    // Rendered alpha is a separate factor: at the end of the fade it is 1, and renderedColor gives
    // 1 * 0.5 = 0.5.
    image->color = {1, 0, 0, 0.5f};
    image->SetRenderedAlpha(0);
    EXPECT_FLOAT_EQ(image->renderedAlpha(), 0);
    EXPECT_FLOAT_EQ(image->color.a, 0.5f);  // the colour keeps its own alpha

    // Sets the frame time to 1/30 s before the fade starts, because the fade's first step uses the
    // time of the current frame.
    Frames(1, 1.0f / 30);
    image->FadeAlphaTo(1, 1.5f, false);  // the first step runs at once with this frame's time
    Frames(44, 1.0f / 30);                  // 45 steps of 1/30 s in all: 1.5 s
    EXPECT_NEAR(image->renderedAlpha(), 1.0f, 1e-4f);
    EXPECT_NEAR(image->renderedColor().a, 0.5f, 1e-4f);

    image->FadeAlphaTo(0, 2.5f, false);
    Frames(59, 1.0f / 30);  // 2 s of the 2.5 s fade
    // 1 + 59 steps of 1/30 s make 2 s, so 1 - 2 / 2.5 = 0.2 is left.
    EXPECT_NEAR(image->renderedAlpha(), 0.2f, 1e-3f);
    image->FadeAlphaTo(1, 1.0f, false);  // replaces the running fade, from where it is
    // 15 steps in all, half of the one-second fade: 0.2 + 0.8 * 0.5 = 0.6.
    Frames(14, 1.0f / 30);
    EXPECT_NEAR(image->renderedAlpha(), 0.2f + 0.8f * 0.5f, 1e-3f);
}

TEST_F(GraphicTest, FadesRunOnScaledTimeUnlessTheyIgnoreIt) {
    Image* scaled = MakeImage();
    auto* other = MakeBox("Other", &scaled->transform(), {0, 0}, {10, 10})->Attach<Image>();
    engine.time().SetTimeScale(0.5f);
    // At half speed a 0.1 s frame counts as 0.05 s of scaled time. Over five steps the scaled fade
    // falls to 0.75 and the other to 0.5.
    Frames(1, 0.1f);
    scaled->FadeAlphaTo(0, 1, false);
    other->FadeAlphaTo(0, 1, true);
    Frames(4, 0.1f);
    EXPECT_NEAR(scaled->renderedAlpha(), 1 - 5 * 0.05f, 1e-4f);
    EXPECT_NEAR(other->renderedAlpha(), 1 - 5 * 0.1f, 1e-4f);
    // Fading an inactive object lands at once; groups multiply into the rendered alpha.
    scaled->sceneObject().SetActive(false);
    scaled->FadeAlphaTo(0.25f, 3, false);
    EXPECT_FLOAT_EQ(scaled->renderedAlpha(), 0.25f);
    scaled->sceneObject().SetActive(true);
    scaled->sceneObject().Attach<CanvasGroup>()->alpha = 0.5f;
    // 0.25 from the fade times 0.5 from the group; the colour's own alpha is 1.
    EXPECT_FLOAT_EQ(scaled->renderedColor().a, 0.125f);
}

TEST_F(GraphicTest, FillAmountStaysInRange) {
    Image* image = MakeImage();
    for (auto [in, out] : {std::pair{0.5f, 0.5f}, {1.7f, 1.0f}, {-0.2f, 0.0f}, {1.0f, 1.0f}}) {
        image->SetFillAmount(in);
        EXPECT_FLOAT_EQ(image->fillAmount(), out) << in;
    }
}

TEST_F(GraphicTest, SizeToPictureFollowsTheOverridePictureAndTheTexture) {
    Image* image = MakeImage();
    auto tex = std::make_shared<PixelTexture>(256, 128);
    image->sprite = Sprite::Create(tex, {0, 0, 256, 128});
    // 64 x 32 pixels at 50 per unit, against a reference of 100, double to 128 x 64.
    image->SetOverridePicture(Sprite::Create(tex, {0, 0, 64, 32}, {0.5f, 0.5f}, 50));  // 2x the reference density
    image->SizeToPicture();
    EXPECT_EQ(Rt(&image->sceneObject()).extraSize(), (Vector2{128, 64}));
    image->SetOverridePicture(nullptr);
    image->SizeToPicture();
    EXPECT_EQ(Rt(&image->sceneObject()).extraSize(), (Vector2{256, 128}));

    auto* raw = MakeBox("Raw", &image->transform(), {0, 0}, {1, 1})->Attach<RawImage>();
    raw->texture = tex;
    raw->SizeToPicture();
    EXPECT_EQ(Rt(&raw->sceneObject()).extraSize(), (Vector2{256, 128}));
}

TEST_F(GraphicTest, SliderClampsRoundsAndMovesItsFill) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* go = MakeBox("Slider", &canvas->transform(), {0, 0}, {200, 20});
    auto* fill = MakeRect("Fill", &go->transform());
    auto* slider = go->Attach<Slider>();
    slider->fillBar = &Rt(fill);
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    slider->SetMaxValue(10);
    slider->SetValue(4.5f);
    slider->SetValue(12);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    slider->integersOnly = true;
    slider->SetValue(3.6f);
    slider->SetValueQuietly(2);
    // 12 is cut to 10 and 3.6 rounds to 4, and listeners get these stored values. The quiet 2 is
    // missing here but still moves the fill: 2 / 10 = 0.2.
    EXPECT_EQ(seen, (std::vector<float>{4.5f, 10, 4}));
    EXPECT_FLOAT_EQ(slider->fraction(), 0.2f);
    EXPECT_FLOAT_EQ(Rt(fill).upperRightAnchor().x, 0.2f);
}

}  // namespace
