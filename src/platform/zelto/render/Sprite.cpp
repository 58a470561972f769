/*
 * Builds sprites from JSON: the named texture is loaded first, because its size supplies the
 * default rectangle and the limits for a given one. Missing or unknown textures and rectangles
 * that don't fit raise LoadError before a sprite is made.
 */
#include "zelto/render/Sprite.h"

#include "zelto/AssetStore.h"
#include "zelto/render/AssetJson.h"
#include "zelto/render/Texture.h"

namespace zelto {

// A scale of zero or less becomes 100, which keeps the division in size() valid.
Sprite::Sprite(std::shared_ptr<PixelTexture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : mTexture(std::move(texture)), mRect(rect), mPivot(pivot), mPixelsPerUnit(pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f) {}

namespace {

std::shared_ptr<Sprite> LoadSpriteFile(AssetStore& store, const std::filesystem::path& file, const std::string& name) {
    Json j = assetjson::ReadFile(file);
    assetjson::CheckKeys(j, {"texture", "rect", "pivot", "pixelsPerUnit"}, "sprite");
    if (!j.contains("texture")) throw LoadError("texture: missing");
    std::string tn = assetjson::Read<std::string>(j["texture"], "texture");
    auto tex = store.Load<PixelTexture>(tn);
    if (!tex) throw LoadError("texture: unknown texture " + assetjson::Quote(tn));
    Rect rect{0, 0, float(tex->width()), float(tex->height())};
    if (j.contains("rect")) rect = assetjson::Read<Rect>(j["rect"], "rect");
    // A rectangle may touch the edges but not cross them: on a 256 pixel wide texture, x 128 with
    // width 128 passes and width 129 fails.
    if (rect.x < 0 || rect.y < 0 || rect.rightEdge() > tex->width() || rect.topEdge() > tex->height() || rect.width <= 0 ||
        rect.height <= 0)
        throw LoadError("rect: outside the texture");
    Vector2 pivot = j.contains("pivot") ? assetjson::Read<Vector2>(j["pivot"], "pivot") : Vector2{0.5f, 0.5f};
    float ppu = j.contains("pixelsPerUnit") ? assetjson::Read<float>(j["pixelsPerUnit"], "pixelsPerUnit") : 100.0f;
    auto s = std::make_shared<Sprite>(tex, rect, pivot, ppu);
    s->name = name;
    return s;
}

}  // namespace

ZELTO_ASSET_LOADER(Sprite, "sprites", ".json", LoadSpriteFile);

}  // namespace zelto
