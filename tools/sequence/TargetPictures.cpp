#include "TargetPictures.h"

#include <algorithm>
#include <cstdint>

#include <opencv2/imgproc.hpp>

namespace korvamo::sequence {

namespace {

// FNV-1a: a stable seed from the name, the same on every machine.
uint32_t SeedOf(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

// Smooth noise: random values on a coarse grid, interpolated up.
cv::Mat Blobs(cv::RNG& rng, cv::Size size, int cellsAcross, float amplitude) {
    const int across = std::max(2, cellsAcross);
    const int down = std::max(2, across * size.height / size.width);
    cv::Mat coarse(down, across, CV_32F);
    rng.fill(coarse, cv::RNG::UNIFORM, -amplitude, amplitude);
    cv::Mat out;
    cv::resize(coarse, out, size, 0, 0, cv::INTER_CUBIC);
    return out;
}

}  // namespace

cv::Mat DrawTargetPicture(const std::string& name, int width, int height) {
    cv::RNG rng(SeedOf(name));
    const cv::Size size(width, height);
    // A gradient across the print at an angle of the seed's.
    cv::Mat work(size, CV_32F);
    const double angle = rng.uniform(0.0, CV_2PI);
    const double ca = std::cos(angle), sa = std::sin(angle);
    const float low = float(rng.uniform(40, 110)), high = float(rng.uniform(150, 220));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double t = ((x - width / 2.0) * ca + (y - height / 2.0) * sa) / (0.5 * std::hypot(width, height));
            work.at<float>(y, x) = low + (high - low) * float(0.5 + 0.5 * t);
        }
    work += Blobs(rng, size, 6, 40.f);
    work += Blobs(rng, size, 24, 25.f);
    cv::Mat picture;
    work.convertTo(picture, CV_8U);

    // Shapes: corners and edges at many sizes and contrasts.
    const int scale = std::min(width, height);
    for (int i = 0; i < 90; ++i) {
        const cv::Point a(rng.uniform(0, width), rng.uniform(0, height));
        const int r = rng.uniform(scale / 60 + 2, scale / 7);
        const int grey = rng.uniform(0, 2) ? rng.uniform(0, 70) : rng.uniform(185, 256);
        switch (i % 4) {
            case 0:
                cv::circle(picture, a, r, cv::Scalar(grey), cv::FILLED, cv::LINE_AA);
                break;
            case 1:
                cv::rectangle(picture, a, a + cv::Point(rng.uniform(-r, r), rng.uniform(-r, r)) * 2, cv::Scalar(grey),
                              cv::FILLED, cv::LINE_AA);
                break;
            case 2: {
                std::vector<cv::Point> poly;
                const int n = rng.uniform(3, 7);
                for (int k = 0; k < n; ++k) {
                    const double t = CV_2PI * k / n + rng.uniform(-0.3, 0.3);
                    const double d = r * rng.uniform(0.4, 1.2);
                    poly.emplace_back(a.x + int(d * std::cos(t)), a.y + int(d * std::sin(t)));
                }
                cv::fillPoly(picture, std::vector<std::vector<cv::Point>>{poly}, cv::Scalar(grey), cv::LINE_AA);
                break;
            }
            default:
                cv::line(picture, a, a + cv::Point(rng.uniform(-2 * r, 2 * r), rng.uniform(-2 * r, 2 * r)),
                         cv::Scalar(grey), rng.uniform(2, 6), cv::LINE_AA);
        }
    }
    // Speckle of a few pixels: texture that survives a little blur.
    cv::Mat speckle(height / 3, width / 3, CV_8U);
    rng.fill(speckle, cv::RNG::UNIFORM, 0, 2);
    cv::resize(speckle, speckle, size, 0, 0, cv::INTER_NEAREST);
    cv::Mat patch(size, CV_8U, cv::Scalar(0));
    // Speckle only on a few patches, so that flat areas remain between them.
    for (int i = 0; i < 6; ++i) {
        const cv::Point c(rng.uniform(0, width), rng.uniform(0, height));
        cv::ellipse(patch, c, cv::Size(rng.uniform(scale / 10, scale / 4), rng.uniform(scale / 10, scale / 4)),
                    rng.uniform(0, 180), 0, 360, cv::Scalar(255), cv::FILLED);
    }
    picture.setTo(cv::Scalar(20), (speckle > 0) & patch);
    // The name, large, on a light band. No frame around the print: one
    // that every target shared would match between them.
    // Letters two names share would match between their pictures: each
    // name in a font of its own (chosen by its first letter, which differs
    // among the mission's four).
    static constexpr int kFonts[4] = {cv::FONT_HERSHEY_DUPLEX, cv::FONT_HERSHEY_TRIPLEX | cv::FONT_ITALIC,
                                      cv::FONT_HERSHEY_COMPLEX, cv::FONT_HERSHEY_SCRIPT_COMPLEX};
    const int font = kFonts[(name.empty() ? 0 : static_cast<unsigned char>(name[0])) % 4];
    const int thickness = std::max(2, scale / 60);
    int base = 0;
    double textScale = 1;
    cv::Size text = cv::getTextSize(name, font, textScale, thickness, &base);
    textScale = std::min(0.8 * width / text.width, 0.22 * height / text.height);
    text = cv::getTextSize(name, font, textScale, thickness, &base);
    const cv::Point origin((width - text.width) / 2, int(height * rng.uniform(0.35, 0.8)));
    cv::rectangle(picture, origin + cv::Point(-8, -text.height - 8), origin + cv::Point(text.width + 8, base + 4),
                  cv::Scalar(235), cv::FILLED);
    cv::putText(picture, name, origin, font, textScale, cv::Scalar(15), thickness, cv::LINE_AA);
    return picture;
}

}  // namespace korvamo::sequence
