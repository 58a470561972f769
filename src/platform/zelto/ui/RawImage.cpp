/*
 * Sizes a raw image from the part of the texture it shows, and registers the component and its
 * texture loader.
 */
#include "zelto/ui/RawImage.h"

#include "zelto/AssetStore.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Texture.h"
#include "zelto/ui/RectTransform.h"

namespace zelto {

Vector2 RawImage::preferredSize() const {
    if (!texture) return {0, 0};
    // The area is in fractions of the texture: a 256-pixel-wide texture with an area width of 0.5
    // prefers 128.
    return {texture->width() * textureArea.width, texture->height() * textureArea.height};
}

void RawImage::SizeToPicture() {
    // Without a texture the rectangle is left as it was, not shrunk to zero.
    RectTransform* rt = rectTransform();
    if (!texture || !rt) return;
    rt->SetUpperRightAnchor(rt->lowerLeftAnchor());
    rt->SetExtraSize(preferredSize());
}

namespace {
// Texture fields name a texture asset; the loader gives the picture as a PixelTexture.
std::shared_ptr<Texture> LoadAnyTexture(AssetStore& store, const std::filesystem::path&, const std::string& name) {
    // The PixelTexture pointer converts to the base Texture pointer that the fields hold.
    return store.Load<PixelTexture>(name);
}
}  // namespace

ZELTO_ASSET_LOADER(Texture, "textures", ".json", LoadAnyTexture);

ZELTO_COMPONENT(RawImage, "RawImage") {
    t.Base<Graphic>();
    t.Field("texture", &RawImage::texture);
    t.Field("textureArea", &RawImage::textureArea);
    t.Operation("SizeToPicture", &RawImage::SizeToPicture);
}

}  // namespace zelto
