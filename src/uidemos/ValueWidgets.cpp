/*
 * Turns values from UI controls and the clock into something visible: a colour channel, a
 * percentage label, a moving texture. The colour and label widgets act when called and look up
 * their target on their own object each time, so they keep no state. The scrolling widget works
 * every frame on a material chosen in OnEnable, either the image's own or a copy, and OnDisable
 * undoes that choice.
 */
#include "uidemos/ValueWidgets.h"

#include <cmath>
#include <string>

#include "zelto/Engine.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Light.h"
#include "zelto/render/Renderer.h"
#include "zelto/ui/Text.h"

ZELTO_COMPONENT(ChangeColor, "ChangeColor") {
    t.Operation("SetRed", &ChangeColor::SetRed);
    t.Operation("SetGreen", &ChangeColor::SetGreen);
    t.Operation("SetBlue", &ChangeColor::SetBlue);
}

ZELTO_COMPONENT(ShowSliderValue, "ShowSliderValue") { t.Operation("UpdateLabel", &ShowSliderValue::UpdateLabel); }

ZELTO_COMPONENT(ScrollDetailTexture, "ScrollDetailTexture") {
    t.Field("uniqueMaterial", &ScrollDetailTexture::uniqueMaterial);
    t.Field("scrollPerSecond", &ScrollDetailTexture::scrollPerSecond);
}

// ---------------------------------------------------------------------------
// ChangeColor
// ---------------------------------------------------------------------------

void ChangeColor::OnValueChanged(float value, int channel) {
    if (channel < 0 || channel > 3) return;
    zelto::Renderer* renderer = FindComponent<zelto::Renderer>();
    // A renderer takes precedence: the light is looked up only without one. If the renderer has no
    // material, nothing is changed, even when the object also has a light.
    zelto::Light* light = renderer ? nullptr : FindComponent<zelto::Light>();
    std::shared_ptr<zelto::Material> material = renderer ? renderer->material() : nullptr;
    // The whole colour is read and written back so that the other channels survive: green 0.9 on
    // (0.2, 0.4, 0.6, 1) gives (0.2, 0.9, 0.6, 1).
    zelto::Color c = material ? material->color() : (light ? light->color : zelto::Color::white());
    float* channels[] = {&c.r, &c.g, &c.b, &c.a};
    *channels[channel] = value;
    if (material) material->SetColor(c);
    else if (light) light->color = c;
}

void ChangeColor::OnObjectClicked() {
    zelto::Renderer* renderer = FindComponent<zelto::Renderer>();
    zelto::Light* light = renderer ? nullptr : FindComponent<zelto::Light>();
    if (!renderer && !light) return;
    zelto::Random& random = zelto::Random::Of(engine());
    // Separate declarators are evaluated in order, so the three draws go to red, green and blue in
    // turn.
    const float r = random.value(), g = random.value(), b = random.value();
    const zelto::Color c{r, g, b, 1.0f};
    if (renderer) {
        if (auto material = renderer->material()) material->SetColor(c);
    } else {
        light->color = c;
    }
}

// ---------------------------------------------------------------------------
// ShowSliderValue
// ---------------------------------------------------------------------------

void ShowSliderValue::UpdateLabel(float value) {
    zelto::Text* text = FindComponent<zelto::Text>();
    if (!text) return;
    // The default rounding mode takes halves to the even integer.
    const long long percent = std::llrint(static_cast<double>(value) * 100.0);
    // For example, 0.125 becomes 12.5 and shows "12%", while 0.375 becomes 37.5 and shows "38%".
    text->SetText(std::to_string(percent) + "%");
}

// ---------------------------------------------------------------------------
// ScrollDetailTexture
// ---------------------------------------------------------------------------

void ScrollDetailTexture::OnEnable() {
    zelto::Image* image = FindComponent<zelto::Image>();
    mSprite = zelto::Ref<zelto::Image>(image);
    mOriginal = image ? image->material : nullptr;
    if (uniqueMaterial && mOriginal) {
        // The copy keeps the scrolling out of the shared material; without it OnUpdate shifts the
        // texture in the material that other users of it see too.
        mCopy = std::make_shared<zelto::Material>(*mOriginal);
        mCopy->name = "Copy of " + mOriginal->name;
        mCopy->assetFlags = mCopy->assetFlags | zelto::AssetFlags::NeverSave;
        image->material = mCopy;
    }
}

void ScrollDetailTexture::OnDisable() {
    // Tests the copy rather than uniqueMaterial, so changing that flag while enabled cannot leave
    // the image on the copy.
    if (mCopy) {
        if (zelto::Image* image = mSprite.get()) image->material = mOriginal;
        // The image held the only other reference: the copy goes with this one.
        mCopy.reset();
    }
    mOriginal.reset();
}

void ScrollDetailTexture::OnUpdate() {
    const std::shared_ptr<zelto::Material>& m = mCopy ? mCopy : mOriginal;
    if (!m || !m->GetTexture(DETAIL_TEXTURE)) return;
    const float t = static_cast<float>(engine().time().time());
    // The shift comes from the total time and is not added up per frame, so it does not depend on
    // the frame rate: 0.1 per second at 5 s gives 0.5.
    m->SetTextureShift(DETAIL_TEXTURE, {scrollPerSecond.x * t, scrollPerSecond.y * t});
}
