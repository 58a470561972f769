/*
 * Turns code points into placed glyph quads backed by one coverage atlas. Open loads the regular
 * face, AddFace fills the other slots, and FaceFor picks a loaded slot for a style. Shape sets the
 * face's size, runs HarfBuzz and passes the resulting glyphs to Rasterise, which finds them in
 * mSlots or packs their bitmaps into mPixels and marks the atlas dirty. Advance goes another way,
 * through unsized metrics, so measuring text disturbs neither the face's size nor the atlas.
 */
#include "zelto/gl/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>

#include "zelto/DataFile.h"

namespace zelto::gl {

namespace {
constexpr uint64_t kFontFileBytes = 32ull << 20;
FT_Library Lib(void* p) { return static_cast<FT_Library>(p); }
FT_Face AsFace(void* p) { return static_cast<FT_Face>(p); }
}  // namespace

std::string FontAtlas::OpenFace(int index, const std::filesystem::path& fontFile) {
    Face& f = mFaces[index];
    try {
        f.bytes = ReadDataFile(fontFile, "the font", kFontFileBytes);
    } catch (const LoadError& e) {
        return e.what();
    }
    FT_Face face = nullptr;
    // FreeType does not copy this memory, so f.bytes must stay unchanged for as long as the face
    // is open.
    if (FT_New_Memory_Face(Lib(mLibrary), reinterpret_cast<const FT_Byte*>(f.bytes.data()), FT_Long(f.bytes.size()), 0,
                           &face) != 0)
        return fontFile.string() + ": not a font FreeType can read";
    f.face = face;
    // The size is set before hbFont is made, because HarfBuzz takes its scale from the face's
    // current size.
    SetSize(index, 16);
    f.hbFont = hb_ft_font_create_referenced(face);
    f.hbMeasure = hb_font_create(hb_font_get_face(static_cast<hb_font_t*>(f.hbFont)));
    return {};
}

std::unique_ptr<FontAtlas> FontAtlas::Open(const std::filesystem::path& fontFile, std::string& error) {
    std::unique_ptr<FontAtlas> atlas(new FontAtlas());
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        error = "cannot start FreeType";
        return nullptr;
    }
    atlas->mLibrary = lib;
    error = atlas->OpenFace(0, fontFile);
    if (!error.empty()) return nullptr;
    FT_Face face = AsFace(atlas->mFaces[0].face);
    // Kept per pixel of size: an ascender of 1800 on 2000 units per em gives 0.9, so 18 pixels at
    // size 20. A face without units per em keeps the defaults.
    if (face->units_per_EM > 0) {
        atlas->mAscender = float(face->ascender) / float(face->units_per_EM);
        atlas->mDescender = float(face->descender) / float(face->units_per_EM);
    }
    atlas->mHbBuffer = hb_buffer_create();
    atlas->mPixels.assign(size_t(kSize) * kSize, 0);
    // A solid texel at the corner: fills and lines sample it, so they batch with text.
    atlas->mPixels[0] = 255;
    return atlas;
}

std::string FontAtlas::AddFace(bool bold, bool italic, const std::filesystem::path& fontFile) {
    return OpenFace((bold ? 1 : 0) + (italic ? 2 : 0), fontFile);
}

int FontAtlas::FaceFor(bool bold, bool italic) const {
    const int wanted = (bold ? 1 : 0) + (italic ? 2 : 0);
    // Slots count bold as 1 and italic as 2. A bold italic run without slot 3 takes slot 1 if it
    // is loaded, else 0; a lone italic without slot 2 takes 0.
    if (mFaces[wanted].face) return wanted;
    if (italic && bold && mFaces[1].face) return 1;
    if (italic && !bold) return 0;
    return bold && mFaces[1].face ? 1 : 0;
}

FontAtlas::~FontAtlas() {
    // The HarfBuzz objects refer to the FreeType faces, and the faces belong to the library, so
    // they are released in that order.
    if (mHbBuffer) hb_buffer_destroy(static_cast<hb_buffer_t*>(mHbBuffer));
    for (Face& f : mFaces) {
        if (f.hbMeasure) hb_font_destroy(static_cast<hb_font_t*>(f.hbMeasure));
        if (f.hbFont) hb_font_destroy(static_cast<hb_font_t*>(f.hbFont));
        if (f.face) FT_Done_Face(AsFace(f.face));
    }
    if (mLibrary) FT_Done_FreeType(Lib(mLibrary));
}

void FontAtlas::SetSize(int index, int pixelSize) {
    Face& f = mFaces[index];
    if (pixelSize == f.currentSize) return;
    // The FreeType size and hbFont change together; otherwise shaping would go on with the old
    // scale.
    f.currentSize = pixelSize;
    FT_Set_Pixel_Sizes(AsFace(f.face), 0, FT_UInt(pixelSize));
    if (f.hbFont) hb_ft_font_changed(static_cast<hb_font_t*>(f.hbFont));
}

const FontAtlas::Slot* FontAtlas::Rasterise(int faceIndex, uint32_t glyph, int pixelSize) {
    // The size takes the low 16 bits, the glyph the 32 above them and the face the top byte; Shape
    // asks for at most 256 pixels, so the fields do not overlap.
    const uint64_t key = (uint64_t(faceIndex) << 56) | (uint64_t(glyph) << 16) | uint64_t(pixelSize);
    auto it = mSlots.find(key);
    if (it != mSlots.end()) return &it->second;
    SetSize(faceIndex, pixelSize);
    FT_Face face = AsFace(mFaces[faceIndex].face);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) return nullptr;
    const FT_Bitmap& bm = face->glyph->bitmap;
    Slot slot;
    slot.x = float(face->glyph->bitmap_left);
    // The bitmap's lower edge above the baseline: a top of 12 with 15 rows gives -3, a descender.
    slot.y = float(face->glyph->bitmap_top) - float(bm.rows);
    slot.width = float(bm.width);
    slot.height = float(bm.rows);
    // One spare column and row keep linear filtering from picking up the neighbouring glyph.
    const int w = int(bm.width) + 1, h = int(bm.rows) + 1;
    if (mShelfX + w > kSize) {
        mShelfX = 1;
        mShelfY += mShelfHeight;
        mShelfHeight = 0;
    }
    if (mShelfY + h > kSize || w > kSize) {
        // Full: start afresh; the glyphs of this frame rasterise again.
        mSlots.clear();
        // Starting at index 1 leaves the solid texel as it is.
        std::fill(mPixels.begin() + 1, mPixels.end(), 0);
        mShelfX = 1;
        mShelfY = 1;
        mShelfHeight = 0;
        if (h > kSize || w > kSize) return nullptr;
    }
    slot.px = mShelfX;
    slot.py = mShelfY;
    for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned c = 0; c < bm.width; ++c)
            mPixels[size_t(slot.py + int(r)) * kSize + size_t(slot.px) + c] = bm.buffer[int(r) * bm.pitch + int(c)];
    mShelfX += w;
    if (h > mShelfHeight) mShelfHeight = h;
    mDirty = true;
    // The pointer holds until a later call empties mSlots, so Shape copies from it before it asks
    // for the next glyph.
    return &mSlots.emplace(key, slot).first->second;
}

float FontAtlas::Advance(uint32_t codepoint, float size, bool bold, bool italic) {
    if (!(size > 0)) return 0;
    const int faceIndex = FaceFor(bold, italic);
    const uint64_t key = (uint64_t(faceIndex) << 32) | codepoint;
    auto it = mAdvances.find(key);
    if (it == mAdvances.end()) {
        // HarfBuzz's own reading of the face's metrics, at a scale of one unit per
        // font unit: the same for every size, and FreeType's glyph slot is left alone.
        hb_font_t* font = static_cast<hb_font_t*>(mFaces[faceIndex].hbMeasure);
        const unsigned upem = hb_face_get_upem(hb_font_get_face(font));
        hb_codepoint_t glyph = 0;
        hb_font_get_nominal_glyph(font, codepoint, &glyph);
        const float units = float(hb_font_get_glyph_h_advance(font, glyph));
        // Stored per unit of size: 1200 of 2000 units is 0.6, which at size 20 gives 12. A
        // character the font lacks measures as glyph 0.
        it = mAdvances.emplace(key, upem > 0 ? units / float(upem) : 0.5f).first;
    }
    return it->second * size;
}

float FontAtlas::Shape(const uint32_t* codepoints, int count, float pixelSize, std::vector<ShapedGlyph>& out,
                       bool bold, bool italic) {
    const int faceIndex = FaceFor(bold, italic);
    out.clear();
    // Rasterised at most this large and scaled up beyond: a huge size must not fill the atlas with one glyph.
    constexpr float kLargestRasterised = 256.0f;
    if (!(pixelSize > 0)) return 0;
    const int px = std::max(1, int(std::lround(std::min(pixelSize, kLargestRasterised))));
    if (count <= 0) return 0;
    SetSize(faceIndex, px);
    hb_buffer_t* buf = static_cast<hb_buffer_t*>(mHbBuffer);
    hb_buffer_clear_contents(buf);
    hb_buffer_add_codepoints(buf, codepoints, count, 0, count);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(static_cast<hb_font_t*>(mFaces[faceIndex].hbFont), buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    // Makes up for rounding and the cap: a size of 320 is rasterised at 256 and scaled by 1.25.
    const float scale = pixelSize / float(px);
    float pen = 0;
    for (unsigned i = 0; i < n; ++i) {
        const Slot* slot = Rasterise(faceIndex, info[i].codepoint, px);
        ShapedGlyph g;
        g.cluster = int(info[i].cluster);
        g.glyph = info[i].codepoint;
        // HarfBuzz positions from a FreeType font are in 64ths of a pixel. A glyph without a slot
        // keeps a zero width but still moves the pen.
        g.advance = float(pos[i].x_advance) / 64.0f * scale;
        if (slot) {
            g.x = pen + (float(pos[i].x_offset) / 64.0f + slot->x) * scale;
            g.y = (float(pos[i].y_offset) / 64.0f + slot->y) * scale;
            g.width = slot->width * scale;
            g.height = slot->height * scale;
            g.u0 = float(slot->px) / kSize;
            g.v0 = float(slot->py) / kSize;
            g.u1 = float(slot->px + slot->width) / kSize;
            g.v1 = float(slot->py + slot->height) / kSize;
        }
        pen += g.advance;
        out.push_back(g);
    }
    return pen;
}

}  // namespace zelto::gl
