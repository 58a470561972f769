#pragma once
// Text glyphs: a font's regular face and, when given, its bold, oblique and
// bold oblique faces (FreeType), shaped by HarfBuzz, rasterised once
// per glyph and pixel size into a single-channel atlas that the renderer
// uploads when it changes. Shaping reuses its buffers, so a steady frame
// allocates nothing.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelto::gl {

struct ShapedGlyph {
    float x = 0, y = 0;          // offset of the glyph's bitmap from the pen at the baseline (y up)
    float width = 0, height = 0;  // bitmap size in pixels
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates (v down the atlas)
    float advance = 0;
    int cluster = 0;  // index of the code point this glyph came from
    uint32_t glyph = 0;  // the font's glyph id (0: the font has none for it)
};

class FontAtlas {
public:
    static constexpr int kSize = 2048;

    // Null with the reason when the font cannot be read or opened.
    static std::unique_ptr<FontAtlas> Open(const std::filesystem::path& fontFile, std::string& error);
    ~FontAtlas();

    // A face for bold, italic (oblique) or bold italic runs; a style without its
    // face takes the nearest one there is (italic is dropped before bold). "" or why not.
    std::string AddFace(bool bold, bool italic, const std::filesystem::path& fontFile);
    std::string AddBoldFace(const std::filesystem::path& fontFile) { return AddFace(true, false, fontFile); }
    bool hasBold() const { return mFaces[1].face != nullptr; }
    bool hasItalic() const { return mFaces[2].face != nullptr; }

    // How far one character advances at a size, from the face's own metrics
    // (no rasterising, no graphics device); what text layout measures with.
    float Advance(uint32_t codepoint, float size, bool bold = false, bool italic = false);

    // Shapes code points at a pixel size into `out` (cleared); returns the advance.
    float Shape(const uint32_t* codepoints, int count, float pixelSize, std::vector<ShapedGlyph>& out,
                bool bold = false, bool italic = false);
    float ascender(float pixelSize) const { return mAscender * pixelSize; }
    float descender(float pixelSize) const { return mDescender * pixelSize; }

    // The atlas (kSize x kSize bytes of coverage) and whether it changed since the last upload.
    const std::vector<uint8_t>& pixels() const { return mPixels; }
    bool dirty() const { return mDirty; }
    void MarkUploaded() { mDirty = false; }

private:
    FontAtlas() = default;
    struct Slot {
        float x = 0, y = 0, width = 0, height = 0;
        int px = 0, py = 0;  // place in the atlas
    };
    struct Face {
        std::string bytes;  // FreeType reads the face from here
        void* face = nullptr;
        void* hbFont = nullptr;
        void* hbMeasure = nullptr;  // HarfBuzz's own metrics of the face, for layout
        int currentSize = 0;
    };
    const Slot* Rasterise(int face, uint32_t glyph, int pixelSize);
    void SetSize(int face, int pixelSize);
    std::string OpenFace(int index, const std::filesystem::path& fontFile);

    int FaceFor(bool bold, bool italic) const;

    Face mFaces[4];  // regular, bold, italic, bold italic
    void* mLibrary = nullptr;
    void* mHbBuffer = nullptr;
    float mAscender = 0.8f, mDescender = -0.2f;  // per pixel of size
    std::unordered_map<uint64_t, Slot> mSlots;
    std::unordered_map<uint64_t, float> mAdvances;  // per size unit, by face and code point
    std::vector<uint8_t> mPixels;
    int mShelfX = 1, mShelfY = 1, mShelfHeight = 0;
    bool mDirty = true;
};

}  // namespace zelto::gl
