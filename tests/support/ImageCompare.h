#pragma once
// Compares a rendered image with its golden image, with a tolerance that
// survives driver noise (a few levels here and there, edges shaded a little
// differently) but not a missing or moved element: the mean difference over
// all pixels, and the largest mean difference of any 8 x 8 block, so that a
// missing button or a line of text shows even when it is small.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "zelto/gl/PngImage.h"

namespace testsupport {

struct ImageDifference {
    bool sameSize = false;
    double mean = 0;      // per channel, 0..255, over the whole image
    double maxBlock = 0;  // the largest per-channel mean of one 8 x 8 block
    zelto::gl::RgbaImage diff;  // the per-pixel difference, amplified, for a person to look at
};

struct ImageTolerance {
    double mean = 1.0;
    double maxBlock = 24.0;
};

inline ImageDifference CompareImages(const zelto::gl::RgbaImage& a, const zelto::gl::RgbaImage& b) {
    ImageDifference d;
    d.sameSize = a.width == b.width && a.height == b.height && a.pixels.size() == b.pixels.size();
    if (!d.sameSize) return d;
    const int w = a.width, h = a.height;
    d.diff.width = w;
    d.diff.height = h;
    d.diff.pixels.assign(a.pixels.size(), 255);
    const int bw = (w + 7) / 8, bh = (h + 7) / 8;
    std::vector<double> blocks(size_t(bw) * size_t(bh), 0.0);
    std::vector<int> counts(blocks.size(), 0);
    double total = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
            int sum = 0, most = 0;
            for (int c = 0; c < 4; ++c) {
                const int v = std::abs(int(a.pixels[i + size_t(c)]) - int(b.pixels[i + size_t(c)]));
                sum += v;
                most = std::max(most, v);
            }
            total += sum;
            const size_t bi = size_t(y / 8) * size_t(bw) + size_t(x / 8);
            blocks[bi] += sum / 4.0;
            ++counts[bi];
            const uint8_t shown = uint8_t(std::min(255, most * 4));
            d.diff.pixels[i] = shown;
            d.diff.pixels[i + 1] = uint8_t(shown / 4);
            d.diff.pixels[i + 2] = uint8_t(shown / 4);
        }
    d.mean = total / (double(w) * double(h) * 4.0);
    for (size_t i = 0; i < blocks.size(); ++i)
        if (counts[i]) d.maxBlock = std::max(d.maxBlock, blocks[i] / counts[i]);
    return d;
}

inline bool WithinTolerance(const ImageDifference& d, const ImageTolerance& t = {}) {
    return d.sameSize && d.mean <= t.mean && d.maxBlock <= t.maxBlock;
}

inline std::string Describe(const ImageDifference& d) {
    if (!d.sameSize) return "the images differ in size";
    return fmt::format("mean difference {:.3f}, largest 8 x 8 block difference {:.2f}", d.mean, d.maxBlock);
}

}  // namespace testsupport
