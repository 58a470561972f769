#pragma once
// The image targets' pictures, drawn from nothing but their names: a
// gradient, blobs of noise at several scales, shapes with sharp corners,
// fine speckle and the target's name in large letters, all placed by a seed
// taken from the name. Each picture is rich in corners (so features are many
// and spread over the whole print) and unlike the others (so descriptors of
// one never match another's). `korvamo-draw-targets` writes them to
// assets/targets; the same plan always draws the same pixels.

#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace korvamo::sequence {

// The targets of the image-target experience, each printed 0.247 x 0.173 m.
inline const std::vector<std::string>& MissionTargetNames() {
    static const std::vector<std::string> names{"Astronaut", "Drone", "Fissure", "Oxygen"};
    return names;
}
inline constexpr double kMissionTargetWidth = 0.247, kMissionTargetHeight = 0.173;
// Pixels of a drawn picture: the print's aspect, 2000 pixels a metre.
inline constexpr int kTargetPictureWidth = 494, kTargetPictureHeight = 346;

// An 8-bit grey picture of the named target.
cv::Mat DrawTargetPicture(const std::string& name, int width = kTargetPictureWidth, int height = kTargetPictureHeight);

}  // namespace korvamo::sequence
