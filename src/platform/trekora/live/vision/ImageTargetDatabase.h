#pragma once
// The image-target database: each target's name, printed size, picture and the
// features of that picture (ORB keypoints over a pyramid of scales and their
// 32-byte binary descriptors), computed once by `korvamo-make-target-db`
// and read by the image-target tracker. The file format is ours
// (docs/target-database-format.md); a file that is missing, truncated or
// inconsistent is refused whole with a message naming it.
//
// The header holds no OpenCV type: only the trackers link OpenCV.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace trekora {

inline constexpr size_t kTargetDescriptorBytes = 32;
// Bounds a reader holds a file to (more is a fault, not a bigger database).
inline constexpr size_t kMaxTargets = 256;
inline constexpr size_t kMaxTargetFeatures = 20000;
inline constexpr size_t kMaxTargetNameBytes = 255;
inline constexpr int kMaxTargetPicturePixels = 4096;

struct TargetFeature {
    // Pixels of the target's picture; pixel centres at whole coordinates.
    float x = 0, y = 0;
    float size = 0;      // the keypoint's diameter, pixels of the picture
    float angle = 0;     // degrees
    float response = 0;  // corner strength
    int level = 0;       // pyramid level it was found at
};

struct TargetEntry {
    std::string name;
    double width = 0, height = 0;           // printed size, metres
    int pictureWidth = 0, pictureHeight = 0;  // pixels
    std::vector<TargetFeature> features;
    std::vector<uint8_t> descriptors;  // kTargetDescriptorBytes per feature, in the same order
    // The picture itself, 8-bit grey, top row first: the tracker aligns its
    // points to it so that they never drift from the print.
    std::vector<uint8_t> picture;
};

struct ImageTargetDatabase {
    std::vector<TargetEntry> targets;

    // Throws zelto::LoadError "FILE: cannot read the target database: REASON"
    // for the file itself (docs/data-files.md) and "FILE: REASON" for its content.
    static ImageTargetDatabase Load(const std::filesystem::path& file);
    // The content checks on bytes already read; `name` prefixes the messages.
    static ImageTargetDatabase Parse(std::string_view bytes, const std::string& name);
    std::string Serialize() const;

    const TargetEntry* Find(std::string_view name) const;
};

struct TargetFeatureOptions {
    int features = 700;     // at most, over all scales
    int levels = 8;         // scales, each 1.2 times smaller than the last
    int fastThreshold = 12;
};

// The features of a target picture (8-bit grey, `stride` bytes a row),
// printed `width` x `height` metres. Deterministic: the same picture always
// gives the same features in the same order.
TargetEntry ComputeTargetFeatures(std::string name, double width, double height, const uint8_t* gray,
                                  int pictureWidth, int pictureHeight, size_t stride,
                                  const TargetFeatureOptions& options = {});

}  // namespace trekora
