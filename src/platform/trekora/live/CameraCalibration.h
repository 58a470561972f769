#pragma once
// The camera's intrinsics for live tracking, read from a calibration file
// (docs/camera-calibration.md): the picture size they were measured at, the
// focal lengths and principal point in pixels, and the lens distortion
// (k1, k2, p1, p2, k3). A detector turns marker corners into poses with them,
// so a file that is missing, malformed or physically impossible is refused
// whole, never half used.

#include <array>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace trekora {

struct CameraCalibration {
    int width = 0, height = 0;        // the picture size, pixels
    double fx = 0, fy = 0;            // focal lengths, pixels
    double cx = 0, cy = 0;            // principal point, pixels from the top-left corner
    std::array<double, 5> distortion{};  // k1, k2, p1, p2, k3; zeros for an ideal lens

    // Reads and checks a calibration file. Throws zelto::LoadError
    // "FILE: cannot read the camera calibration: REASON" (the file itself, see
    // docs/data-files.md), "FILE:LINE:COLUMN: syntax error: ..." or
    // "FILE: KEY: REASON" for a value that is missing or out of its range.
    static CameraCalibration Load(const std::filesystem::path& file);
    // The same checks on a parsed document; `name` prefixes the messages.
    static CameraCalibration FromJson(const nlohmann::json& doc, const std::string& name);

    // Empty when the calibration fits pictures of this size, else why not.
    std::string MismatchWith(int pictureWidth, int pictureHeight) const;
};

}  // namespace trekora
