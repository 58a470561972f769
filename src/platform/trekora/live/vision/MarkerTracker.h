#pragma once
// Coded markers in live frames: detection with OpenCV's aruco module in one
// dictionary (4 x 4 bits, 50 markers: a Codetag's numeric instance ID is
// its marker ID there) and each marker's pose from its four corners and its
// printed size (the planar-square solution, the ambiguous mirror pose
// settled by the marker's last rotation).
//
// Corners come from the square's edges: from the predicted corners (the
// last ones moved on at the last frame's speed) each edge is sampled along
// its normal for the strongest dark-to-light step, a line is fitted to the
// steps and the lines are intersected, which places corners to a small
// fraction of a pixel. In steady state that is all a marker costs, with its
// identity checked by reading its cells through the corners' homography.
// When the check fails the marker is looked for by aruco in a window around
// its last corners, then in the whole frame; the whole frame is searched as
// well while a marker stays lost (`forgetAfter` frames) and every
// `fullSearchEvery` frames so that new markers are found.
//
// The header holds no OpenCV type: only the trackers link OpenCV.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "trekora/live/CameraCalibration.h"

namespace trekora {

// The dictionary's size: IDs 0..49.
inline constexpr int kMarkerIdCount = 50;

struct MarkerDetection {
    int id = 0;
    // Outer corners of the black square, pixels: top-left, top-right,
    // bottom-right, bottom-left as printed.
    std::array<std::array<double, 2>, 4> corners{};
    // The marker's frame (x right, y up the print, z out of it; origin at its
    // centre) in the camera's (x right, y down, z forward): a rotation, row by
    // row, and the centre's position in metres.
    std::array<double, 9> rotation{};
    std::array<double, 3> translation{};
    // The shortest side (pixels), how far the corners moved since the last
    // frame (pixels, mean; 0 when first found) and how well the edges fit
    // their lines (root mean square, pixels; 0 without an edge fit).
    double side = 0;
    double motion = 0;
    double fitError = 0;
};

class MarkerTracker {
public:
    struct Options {
        double markerSize = 0.1;   // printed side of the black square, metres
        int fullSearchEvery = 30;  // frames
        double searchMargin = 0.75;  // around the last corners, in marker sides
        int forgetAfter = 30;      // frames a lost marker is still looked for in the whole frame
    };
    MarkerTracker(const CameraCalibration& calibration, Options options);
    ~MarkerTracker();
    MarkerTracker(const MarkerTracker&) = delete;
    MarkerTracker& operator=(const MarkerTracker&) = delete;

    // One frame, 8-bit grey, top row first, `width` bytes a row. The markers
    // it shows, by ID; valid until the next call.
    const std::vector<MarkerDetection>& Process(const uint8_t* gray, int width, int height);

    int64_t frames() const { return mFrames; }
    int64_t fullSearches() const { return mFullSearches; }
    // Markers found by their edges alone, and by a window search.
    int64_t edgeTracked() const { return mEdgeTracked; }
    int64_t windowSearches() const { return mWindowSearches; }

private:
    struct Impl;
    struct Track {
        MarkerDetection last;
        std::array<std::array<double, 2>, 4> velocity{};  // corner motion a frame
        int missed = 0;  // frames since it was last found
    };
    std::unique_ptr<Impl> mImpl;
    std::vector<Track> mTracks;
    Options mOptions;
    std::vector<MarkerDetection> mFound;
    int64_t mFrames = 0;
    int64_t mFullSearches = 0;
    int64_t mEdgeTracked = 0;
    int64_t mWindowSearches = 0;
    int mSinceFull = 0;
};

}  // namespace trekora
