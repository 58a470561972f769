#include "zelto/ui/RawImage.h"

#include "zelto/Resources.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Texture.h"
#include "zelto/ui/RectTransform.h"

namespace zelto {

Vector2 RawImage::preferredSize() const {
    if (!texture) return {0, 0};
    return {texture->width() * uvRect.width, texture->height() * uvRect.height};
}

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!texture || !rt) return;
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(preferredSize());
}

namespace {
// Texture fields name a texture asset; the loader gives the picture as a Texture2D.
std::shared_ptr<Texture> LoadAnyTexture(const std::filesystem::path&, const std::string& name) {
    return Resources::Instance().Load<Texture2D>(name);
}
}  // namespace

ZELTO_ASSET_LOADER(Texture, "textures", ".json", LoadAnyTexture);

ZELTO_COMPONENT(RawImage, "RawImage") {
    t.Base<Graphic>();
    t.Field("texture", &RawImage::texture);
    t.Field("uvRect", &RawImage::uvRect);
    t.Operation("SetNativeSize", &RawImage::SetNativeSize);
}

}  // namespace zelto
