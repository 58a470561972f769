// Draws the maker's logo (assets/textures/KorvamoLogo.png): a ringed mark over
// the wordmark "Korvamo", set in DejaVu Sans Bold through the renderer's own
// shaping and glyph atlas. Run again after changing the design:
//
//   korvamo-make-logo FONT_FILE OUT.png

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "zelto/gl/FontAtlas.h"
#include "zelto/gl/PngImage.h"

namespace {

constexpr int kSide = 512;

struct Ink {
    float r, g, b;
};
constexpr Ink kMark{0.93f, 0.36f, 0.13f};  // the accent orange of the app's gauges
constexpr Ink kWord{0.15f, 0.20f, 0.22f};  // dark slate

// Lays `coverage` of a colour over the pixel, keeping what lies under it.
void Over(std::vector<uint8_t>& px, int x, int y, Ink ink, float coverage) {
    if (x < 0 || y < 0 || x >= kSide || y >= kSide || coverage <= 0) return;
    coverage = std::min(coverage, 1.0f);
    uint8_t* p = &px[(size_t(y) * kSide + size_t(x)) * 4];
    const float a0 = p[3] / 255.0f, a = coverage + a0 * (1 - coverage);
    const float in[3] = {ink.r, ink.g, ink.b};
    for (int c = 0; c < 3; ++c) {
        const float under = p[c] / 255.0f;
        p[c] = uint8_t(std::lround((in[c] * coverage + under * a0 * (1 - coverage)) / a * 255));
    }
    p[3] = uint8_t(std::lround(a * 255));
}

// Coverage of a pixel by the band between two radii, smoothed over one pixel.
float Band(float d, float inner, float outer) {
    return std::clamp(outer - d + 0.5f, 0.0f, 1.0f) * std::clamp(d - inner + 0.5f, 0.0f, 1.0f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvamo-make-logo FONT_FILE OUT.png\n");
        return 2;
    }
    std::string error;
    auto font = zelto::gl::FontAtlas::Open(argv[1], error);
    if (!font) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    std::vector<uint8_t> px(size_t(kSide) * kSide * 4, 0);
    // Transparent white, so that edges fade into any background without a dark fringe.
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;

    // The mark: a ring round a dot, a target being tracked.
    const float cx = kSide / 2.0f, cy = 190;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            Over(px, x, y, kMark, Band(d, 88, 118) + Band(d, -1, 44));
        }

    // The wordmark, centred under the mark.
    const uint32_t word[] = {'K', 'o', 'r', 'v', 'a', 'm', 'o'};
    std::vector<zelto::gl::ShapedGlyph> glyphs;
    const float size = 84;
    const float advance = font->Shape(word, 7, size, glyphs);
    const float left = (kSide - advance) / 2, baseline = 405;
    const auto& atlas = font->pixels();
    for (const auto& g : glyphs) {
        const int w = int(std::lround(g.width)), h = int(std::lround(g.height));
        const int ax = int(std::lround(g.u0 * zelto::gl::FontAtlas::kSize));
        const int ay = int(std::lround(g.v0 * zelto::gl::FontAtlas::kSize));
        const int x0 = int(std::lround(left + g.x)), top = int(std::lround(baseline - (g.y + g.height)));
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                Over(px, x0 + c, top + r, kWord,
                     atlas[size_t(ay + r) * zelto::gl::FontAtlas::kSize + size_t(ax + c)] / 255.0f);
    }
    if (std::string why = zelto::gl::WritePng(argv[2], kSide, kSide, px.data()); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 3;
    }
    return 0;
}
