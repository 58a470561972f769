#pragma once
// Image targets in live frames. Detection: ORB features of the frame (in a
// copy of at most `detectionWidth` pixels across) matched to the database's
// by Hamming distance with a ratio test, a homography per target under
// RANSAC, and the target's features projected through it as the points to
// follow. Tracking: those points followed frame to frame by pyramidal optical
// flow, kept when the flow back lands where they started, the homography
// re-fitted to them under RANSAC, and the pose solved from its inliers on
// the print (the planar solution, refined). A target is looked for again
// the frame after it is lost; while some target is followed, the others are
// looked for every `searchEvery` frames, and while none is, every frame.
//
// The header holds no OpenCV type: only the trackers link OpenCV.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "trekora/TargetStatus.h"
#include "trekora/live/CameraCalibration.h"
#include "trekora/live/vision/ImageTargetDatabase.h"

namespace trekora {

struct ImageTargetDetection {
    int target = 0;      // index in the database
    std::string name;    // the target's name there
    // The target's frame (x right, y up the print, z out of it; origin at
    // its centre) in the camera's (x right, y down, z forward): a rotation,
    // row by row, and the centre's position in metres. Meaningful unless the
    // status is NO_POSE.
    std::array<double, 9> rotation{};
    std::array<double, 3> translation{};
    // The print's corners in the picture, pixels: top-left, top-right,
    // bottom-right, bottom-left as printed.
    std::array<std::array<double, 2>, 4> corners{};
    int inliers = 0;          // points that agree with the pose
    double motion = 0;        // median image motion of those points since the last frame, pixels
    double quality = 0;       // 0 (lost) to 1 (as well tracked as it gets)
    TargetStatus status;      // from the above: TrackingStatus
};

class ImageTargetTracker {
public:
    struct Options {
        int searchEvery = 15;        // frames between searches for the targets not followed
        int detectionWidth = 640;    // pixels across of the picture features are found in
        int detectionFeatures = 1000;
        int flowPoints = 64;         // points followed from frame to frame per target, at most
        int alignPoints = 80;        // points aligned to the print per target, at most
        int minInliers = 12;         // fewer: no pose, the target is lost
        int goodInliers = 40;        // fewer: LIMITED, INSUFFICIENT_FEATURES
        double excessiveMotion = 0.04;  // median motion above this share of the picture's diagonal: LIMITED, EXCESSIVE_MOTION
    };
    ImageTargetTracker(const CameraCalibration& calibration, ImageTargetDatabase database, Options options);
    ImageTargetTracker(const CameraCalibration& calibration, ImageTargetDatabase database);
    ~ImageTargetTracker();
    ImageTargetTracker(const ImageTargetTracker&) = delete;
    ImageTargetTracker& operator=(const ImageTargetTracker&) = delete;

    // One frame, 8-bit grey, top row first, `width` bytes a row. One entry
    // per database target, in the database's order; valid until the next call.
    const std::vector<ImageTargetDetection>& Process(const uint8_t* gray, int width, int height);

    // The status a target's tracking quality gives: NO_POSE (NOT_OBSERVED)
    // without a pose; LIMITED (EXCESSIVE_MOTION) when the points moved more
    // than the limit; LIMITED (INSUFFICIENT_FEATURES) with fewer than
    // `goodInliers`; else TRACKED (NORMAL).
    static TargetStatus TrackingStatus(bool posed, int inliers, double motion, double diagonal, const Options& options);

    const ImageTargetDatabase& database() const { return mDatabase; }
    int64_t frames() const { return mFrames; }
    int64_t searches() const { return mSearches; }

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    ImageTargetDatabase mDatabase;
    Options mOptions;
    std::vector<ImageTargetDetection> mOut;
    int64_t mFrames = 0;
    int64_t mSearches = 0;
    int mSinceSearch = 0;
};

}  // namespace trekora
