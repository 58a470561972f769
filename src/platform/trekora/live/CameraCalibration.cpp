/*
 * Turns a calibration document into a checked CameraCalibration, or throws zelto::LoadError at the
 * first value it cannot accept. FromJson first refuses unknown keys, then reads each entry through
 * Numbers, which checks shape, type and range. The picture size has to be read before the
 * principal point, whose limits depend on it. Since the struct is returned only at the end, a
 * caller gets a full calibration or none.
 */
#include "trekora/live/CameraCalibration.h"

#include <cmath>

#include "zelto/DataFile.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

namespace {

// The decoder takes pictures up to this size; a calibration for larger ones fits no video.
constexpr int kMaxPictureSide = 8192;
// Past these a value is a typing error, not a lens.
constexpr double kMaxFocalLength = 1e6;
constexpr double kMaxDistortion = 1e3;

// Does not return, so code after a call may rely on the check having passed: Numbers dereferences
// its iterator right after the missing-key test.
[[noreturn]] void Bad(const std::string& name, const std::string& key, const std::string& why) {
    throw zelto::LoadError(name + ": " + key + ": " + why);
}

// `count` finite numbers, each checked by `ok` (which says what it wants).
template <size_t N, class Check>
std::array<double, N> Numbers(const nlohmann::json& doc, const std::string& name, const char* key, Check ok,
                              const char* wanted) {
    auto it = doc.find(key);
    if (it == doc.end()) Bad(name, key, "missing; it holds " + std::string(wanted));
    const nlohmann::json& v = *it;
    if (!v.is_array() || v.size() != N)
        Bad(name, key, std::string("must be ") + wanted + ", got " + zelto::ValueExcerpt(v));
    std::array<double, N> out{};
    for (size_t i = 0; i < N; ++i) {
        // An element that cannot be read as a number is reported by position, such as
        // focalLength[1]; a number out of range is reported with the whole array.
        if (std::string why = zelto::ReadDouble(v[i], out[i]); !why.empty())
            Bad(name, key + ("[" + std::to_string(i) + "]"), why);
        if (!std::isfinite(out[i]) || !ok(i, out[i]))
            Bad(name, key, std::string("must be ") + wanted + ", got " + zelto::ValueExcerpt(v));
    }
    return out;
}

}  // namespace

CameraCalibration CameraCalibration::FromJson(const nlohmann::json& doc, const std::string& name) {
    if (!doc.is_object())
        throw zelto::LoadError(name + ": a camera calibration is a JSON object, got " + zelto::ValueExcerpt(doc));
    static const char* const kKeys[] = {"imageSize", "focalLength", "principalPoint", "distortion"};
    // The distortion is optional, so without this check a misspelt key, say "distorsion", would
    // pass as a lens with none.
    for (const auto& [key, value] : doc.items()) {
        bool known = false;
        for (const char* k : kKeys) known = known || key == k;
        if (!known)
            Bad(name, key, "unknown key (a calibration has imageSize, focalLength, principalPoint and distortion)");
    }
    CameraCalibration c;
    const auto size = Numbers<2>(
        doc, name, "imageSize",
        [](size_t, double v) { return v >= 1 && v <= kMaxPictureSide && std::floor(v) == v; },
        "two whole numbers of pixels from 1 to 8192, [width, height]");
    c.width = int(size[0]);
    c.height = int(size[1]);
    const auto focal = Numbers<2>(
        doc, name, "focalLength", [](size_t, double v) { return v > 0 && v <= kMaxFocalLength; },
        "two numbers of pixels more than 0 and at most 1e6, [fx, fy]");
    c.fx = focal[0];
    c.fy = focal[1];
    const double w = c.width, h = c.height;
    // Both edges count as inside: for 640 x 480, cx may be 0 to 640 and cy 0 to 480.
    const auto centre = Numbers<2>(
        doc, name, "principalPoint",
        [w, h](size_t i, double v) { return v >= 0 && v <= (i == 0 ? w : h); },
        "two numbers of pixels inside the picture, [cx, cy]");
    c.cx = centre[0];
    c.cy = centre[1];
    if (doc.contains("distortion"))
        c.distortion = Numbers<5>(
            doc, name, "distortion", [](size_t, double v) { return std::fabs(v) <= kMaxDistortion; },
            "five numbers from -1000 to 1000, [k1, k2, p1, p2, k3]");
    return c;
}

CameraCalibration CameraCalibration::Load(const std::filesystem::path& file) {
    return FromJson(zelto::ReadJsonFile(file, "the camera calibration"), file.string());
}

std::string CameraCalibration::MismatchWith(int pictureWidth, int pictureHeight) const {
    // Only the exact size fits, not the same shape: focal lengths in pixels change with the
    // picture's scale, so 1280 x 720 values are wrong for 640 x 360.
    if (pictureWidth == width && pictureHeight == height) return {};
    return "the camera calibration is for pictures of " + std::to_string(width) + " x " + std::to_string(height) +
           ", the frames are " + std::to_string(pictureWidth) + " x " + std::to_string(pictureHeight);
}

}  // namespace trekora
