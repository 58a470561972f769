/*
 * Holds pixels in memory as one row-major list and loads textures from JSON, where the pixels come
 * from a fill colour, an explicit list or a picture file. The list's length is kept equal to width
 * times height by the constructor, ResizeAndClear and ReplacePixels, and indexing relies on that.
 * Picture files go through a decoder function that must be registered with SetImageDecoder before
 * such a texture is loaded. The plain white and black textures are added to each store as
 * built-ins.
 */
#include "zelto/render/Texture.h"

#include <algorithm>

#include "zelto/AssetStore.h"
#include "zelto/render/AssetJson.h"

namespace zelto {

// Sides are raised to at least 1, so there is a pixel to read and Wrap never divides by zero.
PixelTexture::PixelTexture(int width, int height, bool withMipmaps)
    : Texture(std::max(width, 1), std::max(height, 1)), mMipmaps(withMipmaps) {
    mPixels.assign(size_t(mWidth) * size_t(mHeight), ColorBytes{205, 205, 205, 205});  // light grey: an unfilled texture shows as such
}

int PixelTexture::mipLevelCount() const {
    if (!mMipmaps) return 1;
    // Counts halvings of the longer side down to 1, rounding down: 256 x 128 gives 9 levels, 5 x 3
    // gives 3 (5, 2, 1).
    int n = 1, s = std::max(mWidth, mHeight);
    while (s > 1) {
        s /= 2;
        ++n;
    }
    return n;
}

namespace {
int Wrap(int v, int size, TextureWrap mode) {
    switch (mode) {
        // The remainder of a negative number is negative in C++, so size is added and the
        // remainder taken again: for size 4, -1 becomes -1, then 3, and 5 becomes 1.
        case TextureWrap::Repeat: return ((v % size) + size) % size;
        case TextureWrap::Clamp: break;
    }
    return std::clamp(v, 0, size - 1);
}
}  // namespace

int PixelTexture::Index(int x, int y) const {
    return Wrap(y, mHeight, wrapMode) * mWidth + Wrap(x, mWidth, wrapMode);
}

ColorBytes PixelTexture::PixelAt(int x, int y) const { return mPixels[Index(x, y)]; }

void PixelTexture::SetColorAt(int x, int y, Color c) {
    // Writes outside the texture are dropped, whereas PixelAt wraps or clamps its coordinates.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    mPixels[size_t(y) * mWidth + x] = ColorBytes::From(c);
}

void PixelTexture::ReplacePixels(std::vector<ColorBytes> pixels) {
    if (pixels.size() != mPixels.size()) return;  // a wrong count would misplace every row: ignored
    mPixels = std::move(pixels);
}

void PixelTexture::Fill(ColorBytes c) { std::fill(mPixels.begin(), mPixels.end(), c); }

// Clears to transparent black, not to the constructor's grey. Pointers from an earlier pixelData()
// call may no longer be valid, and ReplacePixels expects the new count from here on.
void PixelTexture::ResizeAndClear(int width, int height) {
    mWidth = std::max(width, 1);
    mHeight = std::max(height, 1);
    mPixels.assign(size_t(mWidth) * size_t(mHeight), ColorBytes{0, 0, 0, 0});
}

std::shared_ptr<PixelTexture> PixelTexture::plainWhite(AssetStore& store) {
    return store.Builtin<PixelTexture>("white");
}
std::shared_ptr<PixelTexture> PixelTexture::plainBlack(AssetStore& store) {
    return store.Builtin<PixelTexture>("black");
}

namespace {

// Constant initialisation sets this before any dynamic initialiser runs, so a decoder registered
// during start-up is not overwritten with null.
constinit ImageDecoder gImageDecoder = nullptr;
constexpr int kMaxSide = 8192;

TextureWrap ParseWrap(const std::string& s) {
    if (s == "Repeat") return TextureWrap::Repeat;
    if (s == "Clamp") return TextureWrap::Clamp;
    throw LoadError("wrapMode: unknown value " + assetjson::Quote(s) + " (Repeat, Clamp)");
}

TextureWrap ReadWrap(const Json& j) {
    return j.contains("wrapMode") ? ParseWrap(assetjson::Read<std::string>(j["wrapMode"], "wrapMode"))
                                  : TextureWrap::Repeat;
}

std::shared_ptr<PixelTexture> LoadImageTexture(const Json& j, const std::filesystem::path& file,
                                               const std::string& name) {
    for (const char* k : {"width", "height", "fill", "pixels"})
        if (j.contains(k)) throw LoadError(std::string(k) + ": not with \"image\", whose file gives the pixels");
    const auto image = assetjson::Read<std::string>(j["image"], "image");
    // A plain file name beside the JSON: the asset names no other place.
    const std::filesystem::path leaf(image);
    // The names "." and ".." need their own tests: each has no parent path and equals its own
    // filename().
    if (image.empty() || leaf.has_parent_path() || leaf != leaf.filename() || image == "." || image == "..")
        throw LoadError("image: " + assetjson::Quote(image) + " is not a file name beside the texture");
    if (!gImageDecoder) throw LoadError("image: this build reads no picture files");
    int w = 0, h = 0;
    std::vector<ColorBytes> px;
    // The decoder sets the size as well as the pixels. They must agree, since ReplacePixels
    // ignores a list of another length and the grey start would remain.
    gImageDecoder(file.parent_path() / leaf, kMaxSide, w, h, px);
    const bool mips = j.contains("mipmaps") ? assetjson::Read<bool>(j["mipmaps"], "mipmaps") : false;
    auto t = std::make_shared<PixelTexture>(w, h, mips);
    t->name = name;
    t->ReplacePixels(std::move(px));
    t->wrapMode = ReadWrap(j);
    return t;
}

std::shared_ptr<PixelTexture> LoadTextureFile(const std::filesystem::path& file, const std::string& name) {
    Json j = assetjson::ReadFile(file);
    assetjson::CheckKeys(j, {"width", "height", "fill", "pixels", "image", "wrapMode", "mipmaps"}, "texture");
    if (j.contains("image")) return LoadImageTexture(j, file, name);
    int w = j.contains("width") ? assetjson::Read<int>(j["width"], "width") : 1;
    int h = j.contains("height") ? assetjson::Read<int>(j["height"], "height") : 1;
    // If both sides are out of range the message names the width: 0 x 9000 reports "width: 0 is
    // not 1 to 8192 pixels". The limit also keeps w * h within an int, at most 67108864.
    if (w < 1 || h < 1 || w > 8192 || h > 8192)
        throw LoadError(std::string(w < 1 || w > 8192 ? "width" : "height") + ": " + std::to_string(w < 1 || w > 8192 ? w : h) +
                        " is not 1 to 8192 pixels");
    bool mips = j.contains("mipmaps") ? assetjson::Read<bool>(j["mipmaps"], "mipmaps") : false;
    auto t = std::make_shared<PixelTexture>(w, h, mips);
    t->name = name;
    Color fill = j.contains("fill") ? assetjson::Read<Color>(j["fill"], "fill") : Color::white();
    // The fill replaces the constructor's grey, with white when none is given; an explicit pixel
    // list then overwrites all of it.
    t->Fill(ColorBytes::From(fill));
    if (j.contains("pixels")) {
        auto colors = assetjson::Read<std::vector<Color>>(j["pixels"], "pixels");
        // Checked here because ReplacePixels would drop a wrong count without an error.
        if (colors.size() != size_t(w) * size_t(h))
            throw LoadError("pixels: expected " + std::to_string(w * h) + " colours, got " + std::to_string(colors.size()));
        std::vector<ColorBytes> px;
        px.reserve(colors.size());
        for (Color c : colors) px.push_back(ColorBytes::From(c));
        t->ReplacePixels(std::move(px));
    }
    t->wrapMode = ReadWrap(j);
    return t;
}

void AddPlainTextures(AssetStore& store) {
    // Black is opaque, with alpha 255, unlike the cleared state left by ResizeAndClear.
    const std::pair<const char*, ColorBytes> plain[] = {{"white", {255, 255, 255, 255}}, {"black", {0, 0, 0, 255}}};
    for (const auto& [name, bytes] : plain) {
        auto t = std::make_shared<PixelTexture>(4, 4, false);
        t->Fill(bytes);
        t->name = name;
        store.AddBuiltin<PixelTexture>(name, std::move(t));
    }
}

}  // namespace

bool SetImageDecoder(ImageDecoder decoder) {
    gImageDecoder = decoder;
    // The constant result lets a static variable's initialiser make the registration.
    return true;
}

ZELTO_ASSET_LOADER(PixelTexture, "textures", ".json", LoadTextureFile);
ZELTO_BUILTIN_ASSETS(PixelTexture, AddPlainTextures);

}  // namespace zelto
