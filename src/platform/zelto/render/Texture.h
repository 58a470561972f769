#pragma once
// Textures: a size, RGBA 8-bit pixels, a wrap mode and a mipmaps flag.
// Texture assets are assets/textures/NAME.json:
//
//   {"width": 4, "height": 2, "fill": "#FF0000FF", "wrapMode": "Repeat", "mipmaps": false,
//    "pixels": ["#RRGGBBAA", ...]}       // optional, row by row from the bottom
//
// A texture with "pixels" gives exactly width x height of them. A picture
// drawn elsewhere is named instead, a file beside the JSON whose size it takes:
//
//   {"image": "KorvamoLogo.png", "wrapMode": "Clamp", "mipmaps": true}
//
// The engine layer decodes no picture files itself: the renderer's layer
// registers the decoder (PNG), and a build without it refuses "image".

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "zelto/Math.h"

namespace zelto {

class AssetStore;

// Reads a picture file into `pixels`, row by row from the bottom, and its size;
// throws LoadError naming the file, and refuses sides past `maxSide`.
using ImageDecoder = void (*)(const std::filesystem::path& file, int maxSide, int& width, int& height,
                              std::vector<ColorBytes>& pixels);
// The decoder texture assets' "image" files go through; returns true.
bool SetImageDecoder(ImageDecoder decoder);

enum class TextureWrap { Repeat, Clamp };

class Texture {
public:
    virtual ~Texture() = default;
    std::string name;
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    TextureWrap wrapMode = TextureWrap::Repeat;

protected:
    Texture(int width, int height) : mWidth(width), mHeight(height) {}
    int mWidth;
    int mHeight;
};

class PixelTexture : public Texture {
public:
    PixelTexture(int width, int height, bool withMipmaps = true);

    bool mipmaps() const { return mMipmaps; }
    int mipLevelCount() const;

    ColorBytes PixelAt(int x, int y) const;  // wrapped or clamped by wrapMode
    Color ColorAt(int x, int y) const { return Color::From(PixelAt(x, y)); }
    void SetColorAt(int x, int y, Color c);
    const std::vector<ColorBytes>& allPixels() const { return mPixels; }
    void ReplacePixels(std::vector<ColorBytes> pixels);  // width x height, row by row from the bottom
    // The pixels in place (width x height, from the bottom), for writers that
    // fill a whole picture each time (a video's frames).
    ColorBytes* pixelData() { return mPixels.data(); }
    void Fill(ColorBytes c);
    // Changes the size; pixels are cleared.
    void ResizeAndClear(int width, int height);
    // Uploads to the graphics device; nothing to do headless, counted for tests.
    void Apply() { ++mApplyCount; }
    int applyCount() const { return mApplyCount; }

    // The store's 4 x 4 textures of one colour, built-ins "white" and "black":
    // the defaults of texture properties.
    static std::shared_ptr<PixelTexture> plainWhite(AssetStore& store);
    static std::shared_ptr<PixelTexture> plainBlack(AssetStore& store);

private:
    int Index(int x, int y) const;
    std::vector<ColorBytes> mPixels;
    bool mMipmaps;
    int mApplyCount = 0;
};

}  // namespace zelto
