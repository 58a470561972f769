/*
 * Works out how large a sprite wants to be on its canvas and can size the rectangle to match. The
 * size divides the sprite's pixels by the ratio from pixelsPerUnit(), so a 400-pixel-wide sprite
 * at 200 pixels per unit on a canvas of 100 prefers a width of 200.
 */
#include "zelto/ui/Image.h"

#include "zelto/TypeRegistry.h"
#include "zelto/render/Sprite.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/RectTransform.h"

namespace zelto {

void Image::SetFillAmount(float amount) { mFillAmount = math::ClampToUnit(amount); }

float Image::pixelsPerUnit() const {
    auto s = drawnSprite();
    float spritePpu = s ? s->pixelsPerUnit() : 100.0f;
    Canvas* c = canvas();
    float ref = c ? c->basePixelsPerUnit : 100.0f;
    // A reference of zero or less cannot be divided by, so the ratio falls back to 1.
    return ref > 0 ? spritePpu / ref : 1.0f;
}

Vector2 Image::preferredSize() const {
    auto s = drawnSprite();
    if (!s) return {0, 0};
    float ppu = pixelsPerUnit();
    return {s->rect().width / ppu, s->rect().height / ppu};
}

void Image::SizeToPicture() {
    RectTransform* rt = rectTransform();
    if (!drawnSprite() || !rt) return;
    // With both anchors on one point the parent's share of the size is zero, which makes the extra
    // size the whole size.
    rt->SetUpperRightAnchor(rt->lowerLeftAnchor());
    rt->SetExtraSize(preferredSize());
}

ZELTO_ENUM(Image::Type, "Image.Type",
           {{"Stretched", Image::Type::Stretched}, {"PartlyFilled", Image::Type::PartlyFilled}});
ZELTO_ENUM(Image::FillPattern, "Image.FillPattern",
           {{"Horizontal", Image::FillPattern::Horizontal}, {"Vertical", Image::FillPattern::Vertical},
            {"Radial", Image::FillPattern::Radial}});

ZELTO_COMPONENT(Image, "Image") {
    t.Base<Graphic>();
    t.Field("sprite", &Image::sprite);
    t.Field("type", &Image::type);
    t.Field("fillPattern", &Image::fillPattern);
    // Goes through the setter so that values set by name are clamped too.
    t.Property<float>("fillAmount", [](const Image& i) { return i.fillAmount(); },
                      [](Image& i, const float& v) { i.SetFillAmount(v); });
    t.Operation("SizeToPicture", &Image::SizeToPicture);
    t.Operation("SetFillAmount", &Image::SetFillAmount);
}

}  // namespace zelto
