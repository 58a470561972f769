#include "zelto/ui/Image.h"

#include "zelto/TypeRegistry.h"
#include "zelto/render/Sprite.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/RectTransform.h"

namespace zelto {

void Image::SetFillAmount(float amount) { mFillAmount = Mathf::Clamp01(amount); }

float Image::pixelsPerUnit() const {
    auto s = overrideSprite();
    float spritePpu = s ? s->pixelsPerUnit() : 100.0f;
    Canvas* c = canvas();
    float ref = c ? c->referencePixelsPerUnit : 100.0f;
    return ref > 0 ? spritePpu / ref : 1.0f;
}

Vector2 Image::preferredSize() const {
    auto s = overrideSprite();
    if (!s) return {0, 0};
    float ppu = pixelsPerUnit();
    return {s->rect().width / ppu, s->rect().height / ppu};
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!overrideSprite() || !rt) return;
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(preferredSize());
}

ZELTO_ENUM(Image::Type, "Image.Type",
           {{"Simple", Image::Type::Simple}, {"Sliced", Image::Type::Sliced}, {"Tiled", Image::Type::Tiled},
            {"Filled", Image::Type::Filled}});
ZELTO_ENUM(Image::FillMethod, "Image.FillMethod",
           {{"Horizontal", Image::FillMethod::Horizontal}, {"Vertical", Image::FillMethod::Vertical},
            {"Radial90", Image::FillMethod::Radial90}, {"Radial180", Image::FillMethod::Radial180},
            {"Radial360", Image::FillMethod::Radial360}});

ZELTO_COMPONENT(Image, "Image") {
    t.Base<Graphic>();
    t.Field("sprite", &Image::sprite);
    t.Field("type", &Image::type);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Field("preserveAspect", &Image::preserveAspect);
    t.Property<float>("fillAmount", [](const Image& i) { return i.fillAmount(); },
                      [](Image& i, const float& v) { i.SetFillAmount(v); });
    t.Operation("SetNativeSize", &Image::SetNativeSize);
    t.Operation("SetFillAmount", &Image::SetFillAmount);
}

}  // namespace zelto
