#include "zelto/render/Texture.h"

#include <algorithm>

#include "zelto/Resources.h"
#include "zelto/render/AssetJson.h"

namespace zelto {

Texture2D::Texture2D(int width, int height, bool mipChain)
    : Texture(std::max(width, 1), std::max(height, 1)), mMipmaps(mipChain) {
    mPixels.assign(size_t(mWidth) * size_t(mHeight), Color32{205, 205, 205, 205});  // the engine's blank grey
}

int Texture2D::mipmapCount() const {
    if (!mMipmaps) return 1;
    int n = 1, s = std::max(mWidth, mHeight);
    while (s > 1) {
        s /= 2;
        ++n;
    }
    return n;
}

namespace {
int Wrap(int v, int size, TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Repeat: return ((v % size) + size) % size;
        case TextureWrapMode::Mirror: {
            int period = 2 * size;
            int m = ((v % period) + period) % period;
            return m < size ? m : period - 1 - m;
        }
        case TextureWrapMode::MirrorOnce: {
            int m = v < 0 ? -v - 1 : v;
            return std::clamp(m, 0, size - 1);
        }
        case TextureWrapMode::Clamp: break;
    }
    return std::clamp(v, 0, size - 1);
}
}  // namespace

int Texture2D::Index(int x, int y) const {
    return Wrap(y, mHeight, wrapMode) * mWidth + Wrap(x, mWidth, wrapMode);
}

Color32 Texture2D::GetPixel32(int x, int y) const { return mPixels[Index(x, y)]; }

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    mPixels[size_t(y) * mWidth + x] = Color32::From(c);
}

void Texture2D::SetPixels32(std::vector<Color32> pixels) {
    if (pixels.size() != mPixels.size()) return;  // the engine rejects a wrong count
    mPixels = std::move(pixels);
}

void Texture2D::Fill(Color32 c) { std::fill(mPixels.begin(), mPixels.end(), c); }

void Texture2D::Reinitialize(int width, int height) {
    mWidth = std::max(width, 1);
    mHeight = std::max(height, 1);
    mPixels.assign(size_t(mWidth) * size_t(mHeight), Color32{0, 0, 0, 0});
}

std::shared_ptr<Texture2D> Texture2D::whiteTexture() {
    static auto t = [] {
        auto w = std::make_shared<Texture2D>(4, 4, false);
        w->Fill({255, 255, 255, 255});
        w->name = "white";
        return w;
    }();
    return t;
}

std::shared_ptr<Texture2D> Texture2D::blackTexture() {
    static auto t = [] {
        auto b = std::make_shared<Texture2D>(4, 4, false);
        b->Fill({0, 0, 0, 255});
        b->name = "black";
        return b;
    }();
    return t;
}

namespace {

TextureWrapMode ParseWrap(const std::string& s) {
    if (s == "Repeat") return TextureWrapMode::Repeat;
    if (s == "Clamp") return TextureWrapMode::Clamp;
    if (s == "Mirror") return TextureWrapMode::Mirror;
    if (s == "MirrorOnce") return TextureWrapMode::MirrorOnce;
    throw LoadError("wrapMode: unknown value '" + s + "'");
}

std::shared_ptr<Texture2D> LoadTextureFile(const std::filesystem::path& file, const std::string& name) {
    Json j = assetjson::ReadFile(file);
    assetjson::CheckKeys(j, {"width", "height", "fill", "pixels", "wrapMode", "filterMode", "mipmaps"}, "texture");
    int w = j.contains("width") ? assetjson::Read<int>(j["width"], "width") : 1;
    int h = j.contains("height") ? assetjson::Read<int>(j["height"], "height") : 1;
    if (w < 1 || h < 1 || w > 8192 || h > 8192) throw LoadError("size must be 1 to 8192 pixels on each side");
    bool mips = j.contains("mipmaps") ? assetjson::Read<bool>(j["mipmaps"], "mipmaps") : false;
    auto t = std::make_shared<Texture2D>(w, h, mips);
    t->name = name;
    Color fill = j.contains("fill") ? assetjson::Read<Color>(j["fill"], "fill") : Color::white();
    t->Fill(Color32::From(fill));
    if (j.contains("pixels")) {
        auto colors = assetjson::Read<std::vector<Color>>(j["pixels"], "pixels");
        if (colors.size() != size_t(w) * size_t(h))
            throw LoadError("pixels: expected " + std::to_string(w * h) + " colours, got " + std::to_string(colors.size()));
        std::vector<Color32> px;
        px.reserve(colors.size());
        for (Color c : colors) px.push_back(Color32::From(c));
        t->SetPixels32(std::move(px));
    }
    if (j.contains("wrapMode")) t->wrapMode = ParseWrap(assetjson::Read<std::string>(j["wrapMode"], "wrapMode"));
    if (j.contains("filterMode")) {
        std::string f = assetjson::Read<std::string>(j["filterMode"], "filterMode");
        if (f == "Point") t->filterMode = FilterMode::Point;
        else if (f == "Bilinear") t->filterMode = FilterMode::Bilinear;
        else if (f == "Trilinear") t->filterMode = FilterMode::Trilinear;
        else throw LoadError("filterMode: unknown value '" + f + "'");
    }
    return t;
}

}  // namespace

ZELTO_ASSET_LOADER(Texture2D, "textures", ".json", LoadTextureFile);

}  // namespace zelto
