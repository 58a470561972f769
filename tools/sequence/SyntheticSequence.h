#pragma once
// Synthetic live-tracking sequences with known answers: coded markers (the
// live trackers' dictionary) and image targets printed on a plane, seen by a pinhole camera
// moving along a known path over a textured background, with sensor noise,
// blur, a lighting change and a passing occluder. Written as a video (MJPEG
// in AVI, which the FFmpeg decoder reads), the camera calibration
// (docs/camera-calibration.md) and the ground truth, one JSON line a frame.
// Everything is drawn from the plan's seed, so a plan always gives the same
// files; tests and benchmarks make what they need in a scratch folder.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace korvamo::sequence {

// The dictionary every live marker comes from: 4 x 4 bits, 50 markers.
// A Codetag's numeric instance ID is its marker ID in it.
inline constexpr int kMarkerDictionary = 0;  // cv::aruco::DICT_4X4_50

struct MarkerPlan {
    int id = 0;
    double size = 0.1;         // the printed black square's side, metres
    double x = 0, y = 0;       // its centre on the plane z = 0, metres
};

// An image target printed on the plane: its picture (8-bit grey; the
// print's pixel centres at whole coordinates, as the tracker's database has
// them) stretched over `width` x `height` metres.
struct ImageTargetPlan {
    std::string name;
    cv::Mat picture;
    double width = 0.247, height = 0.173;  // metres
    double x = 0, y = 0;                   // its centre on the plane z = 0, metres
};

struct SequencePlan {
    int width = 640, height = 360;
    int frames = 60;
    double fps = 30;
    double focal = 600;  // pixels; the principal point is the picture's centre
    std::vector<MarkerPlan> markers{{0, 0.1, 0, 0}};
    std::vector<ImageTargetPlan> targets;  // drawn under the markers
    // The camera looks at the plane's origin from `distance` metres, swinging
    // on an arc of `swingDegrees` either side and rolling `rollDegrees`.
    double distance = 0.6;
    double swingDegrees = 25;
    double rollDegrees = 10;
    // The whole path slides along the plane's x axis from `panFrom` to
    // `panTo` metres over the run (the view's direction is kept), so that
    // prints come into view and leave it.
    double panFrom = 0, panTo = 0;
    double noiseSigma = 2.0;     // grey levels of Gaussian sensor noise
    double blurPixels = 0.8;     // Gaussian blur sigma; 0: none
    double lightingSwing = 0.3;  // the picture's brightness varies by this fraction along the run
    bool occluder = true;        // a grey bar crosses the picture in the middle third of the run
    uint32_t seed = 1;
};

// What one frame shows of one marker.
struct MarkerTruth {
    int id = 0;
    bool inPicture = false;  // all four corners inside the picture and in front of the camera
    bool occluded = false;   // the occluder covers part of it
    std::array<cv::Point2d, 4> corners{};  // top-left, top-right, bottom-right, bottom-left, pixels
    double sidePixels = 0;   // the shortest side of its picture
    cv::Matx33d rotation;    // marker frame to camera frame
    cv::Vec3d translation;   // the marker's centre in the camera frame, metres
};

// What one frame shows of one image target.
struct ImageTargetTruth {
    std::string name;
    bool inPicture = false;      // all four corners inside the picture and in front of the camera
    double visibleFraction = 0;  // of the print's area in the picture: inside it and not under the occluder
    bool inView = false;         // any of it visible
    std::array<cv::Point2d, 4> corners{};  // top-left, top-right, bottom-right, bottom-left as printed, pixels
    cv::Matx33d rotation;        // target frame (x right, y up the print, z out of it) to camera frame
    cv::Vec3d translation;       // the print's centre in the camera frame, metres
};

struct FrameTruth {
    int index = 0;
    double time = 0;
    cv::Matx33d cameraRotation;  // world (the plane) to camera
    cv::Vec3d cameraTranslation;
    std::vector<MarkerTruth> markers;
    std::vector<ImageTargetTruth> targets;
};

struct Sequence {
    SequencePlan plan;
    cv::Matx33d cameraMatrix;
    std::vector<FrameTruth> truth;
    std::filesystem::path video, calibration, groundTruth;
};

// The camera's pose at a frame and what it sees, without drawing.
FrameTruth TruthAt(const SequencePlan& plan, int frame);

// Draws one frame (8-bit grey) as the video holds it before compression.
cv::Mat DrawFrame(const SequencePlan& plan, const FrameTruth& truth);

// Frames where a target is at least `share` visible, as [first, last] runs.
std::vector<std::pair<int, int>> VisibleRuns(const std::vector<FrameTruth>& truth, const std::string& target,
                                             double share);

// Writes `folder`/`name`.avi, `name`.calibration.json and `name`.truth.jsonl.
// The cause when a file cannot be written.
std::optional<std::string> Write(const SequencePlan& plan, const std::filesystem::path& folder,
                                 const std::string& name, Sequence& out);

}  // namespace korvamo::sequence
