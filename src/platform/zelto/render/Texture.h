#pragma once
// Textures: a size, RGBA 8-bit pixels, a wrap mode and a mipmaps flag.
// Texture assets are assets/textures/NAME.json:
//
//   {"width": 4, "height": 2, "fill": "#FF0000FF", "wrapMode": "Repeat", "mipmaps": false,
//    "pixels": ["#RRGGBBAA", ...]}       // optional, row by row from the bottom
//
// A texture with "pixels" gives exactly width x height of them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zelto/Math.h"

namespace zelto {

enum class TextureWrapMode { Repeat, Clamp, Mirror, MirrorOnce };
enum class FilterMode { Point, Bilinear, Trilinear };

class Texture {
public:
    virtual ~Texture() = default;
    std::string name;
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;

protected:
    Texture(int width, int height) : mWidth(width), mHeight(height) {}
    int mWidth;
    int mHeight;
};

class Texture2D : public Texture {
public:
    Texture2D(int width, int height, bool mipChain = true);

    bool mipmaps() const { return mMipmaps; }
    int mipmapCount() const;

    Color32 GetPixel32(int x, int y) const;  // wrapped or clamped by wrapMode
    Color GetPixel(int x, int y) const { return Color::From(GetPixel32(x, y)); }
    void SetPixel(int x, int y, Color c);
    const std::vector<Color32>& GetPixels32() const { return mPixels; }
    void SetPixels32(std::vector<Color32> pixels);  // width x height, row by row from the bottom
    void Fill(Color32 c);
    // Changes the size; pixels are cleared.
    void Reinitialize(int width, int height);
    // Uploads to the graphics device; nothing to do headless, counted for tests.
    void Apply() { ++mApplyCount; }
    int applyCount() const { return mApplyCount; }

    // Shared 4 x 4 textures of one colour, as the engine's defaults.
    static std::shared_ptr<Texture2D> whiteTexture();
    static std::shared_ptr<Texture2D> blackTexture();

private:
    int Index(int x, int y) const;
    std::vector<Color32> mPixels;
    bool mMipmaps;
    int mApplyCount = 0;
};

}  // namespace zelto
