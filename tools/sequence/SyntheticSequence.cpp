/*
 * Renders a synthetic tracking video together with the exact answers to it. For each frame TruthAt
 * derives the camera pose from the run's progress and projects the prints' corners; DrawFrame then
 * warps the prints into the picture with that same pose, and Write stores the picture and a line
 * of truth. Both sides share the camera matrix, the projection and the occluder's position, so a
 * change in those helpers moves picture and truth together. VisibleRuns condenses the finished
 * truth into frame ranges.
 */
#include "SyntheticSequence.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>
#include <opencv2/aruco.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace korvamo::sequence {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCell = 24;            // source pixels per marker bit
constexpr int kMarkerCells = 6;      // 4 x 4 bits and the black border
constexpr int kQuietCells = 2;       // white margin around the black square, in cells

// Pinhole camera with one focal length for both axes and the principal point at half the width and
// height. Write puts the same numbers into the calibration file on its own, so the two must be
// changed together.
cv::Matx33d CameraMatrix(const SequencePlan& s) {
    return {s.focal, 0, s.width / 2.0, 0, s.focal, s.height / 2.0, 0, 0, 1};
}

// The vector must not have zero length.
cv::Vec3d Normalized(cv::Vec3d v) { return v / cv::norm(v); }

// The run's progress, 0 at the first frame and 1 at the last.
double Progress(const SequencePlan& s, int frame) { return s.frames > 1 ? double(frame) / (s.frames - 1) : 0.0; }

// The bar is there only in the middle third of the run. It is filled in only when the answer is
// true, so callers must look at the result before using it.
bool Occluding(const SequencePlan& s, int frame, cv::Rect* bar) {
    const double p = Progress(s, frame);
    if (!s.occluder || p < 1.0 / 3 || p > 2.0 / 3) return false;
    const int w = std::max(4, s.width / 10);
    const double along = (p - 1.0 / 3) * 3;  // 0..1 across the picture
    // Starts just off the left edge and ends just off the right one. At width 640 the bar is 64
    // wide: along 0 gives x = -64, 0.5 gives 288, which is centred, and 1 gives 640.
    const int x = int(std::lround(along * (s.width + w))) - w;
    if (bar) *bar = cv::Rect(x, 0, w, s.height);
    return true;
}

// The corners of a marker's white patch (quiet zone included) on the plane.
std::array<cv::Vec3d, 4> PatchCorners(const MarkerPlan& m, double scale) {
    // Scale 1 gives the black square, whose side is the marker's size; DrawFrame passes 10/6 to
    // take in the white margin. The order is top-left, top-right, bottom-right, bottom-left, with
    // y pointing up on the plane.
    const double h = m.size / 2 * scale;
    return {cv::Vec3d(m.x - h, m.y + h, 0), cv::Vec3d(m.x + h, m.y + h, 0), cv::Vec3d(m.x + h, m.y - h, 0),
            cv::Vec3d(m.x - h, m.y - h, 0)};
}

// Takes a world point into camera space and divides by its depth. A point level with or behind the
// camera returns false and leaves the output untouched. With focal 600 and a 640x360 picture, the
// camera-space point (0.1, 0, 0.6) lands on (420, 180).
bool Project(const cv::Matx33d& k, const cv::Matx33d& r, const cv::Vec3d& t, const cv::Vec3d& world,
             cv::Point2d& out) {
    const cv::Vec3d c = r * world + t;
    if (c[2] <= 1e-6) return false;
    const cv::Vec3d p = k * c;
    out = {p[0] / p[2], p[1] / p[2]};
    return true;
}

cv::Mat Background(const SequencePlan& s) {
    // Seeded from the plan alone, not the frame, so the background stands still while the prints
    // move. Each draw advances the generator: adding or reordering draws changes the background of
    // every seed.
    cv::RNG rng(s.seed * 7919u + 17u);
    // Sixteen by nine random greys, enlarged with cubic interpolation, give soft patches of light
    // instead of an even ground.
    cv::Mat coarse(9, 16, CV_8U);
    rng.fill(coarse, cv::RNG::UNIFORM, 60, 200);
    cv::Mat bg;
    cv::resize(coarse, bg, cv::Size(s.width, s.height), 0, 0, cv::INTER_CUBIC);
    // Shapes with edges and corners, as a room has: detectors must reject them.
    for (int i = 0; i < 40; ++i) {
        const cv::Point a(rng.uniform(0, s.width), rng.uniform(0, s.height));
        const cv::Point b(a.x + rng.uniform(-s.width / 6, s.width / 6), a.y + rng.uniform(-s.height / 6, s.height / 6));
        const int grey = rng.uniform(20, 235);
        // The three shapes take turns. The + 5 in the circle's radius keeps the range from being
        // empty in a low picture: at height 16 it is uniform(4, 6), so 4 or 5.
        if (i % 3 == 0)
            cv::circle(bg, a, rng.uniform(4, s.height / 12 + 5), cv::Scalar(grey), cv::FILLED, cv::LINE_AA);
        else if (i % 3 == 1)
            cv::rectangle(bg, a, b, cv::Scalar(grey), cv::FILLED, cv::LINE_AA);
        else
            cv::line(bg, a, b, cv::Scalar(grey), rng.uniform(1, 4), cv::LINE_AA);
    }
    return bg;
}

// Builds a flat source picture of 10 x 10 cells, 240 pixels a side: the marker of 144 pixels sits
// 48 pixels in from each edge. The id must exist in the dictionary.
cv::Mat MarkerPatch(int id) {
    auto dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::PREDEFINED_DICTIONARY_NAME(kMarkerDictionary));
    cv::Mat marker;
    cv::aruco::drawMarker(dictionary, id, kCell * kMarkerCells, marker, 1);
    cv::Mat patch(kCell * (kMarkerCells + 2 * kQuietCells), kCell * (kMarkerCells + 2 * kQuietCells), CV_8U,
                  cv::Scalar(255));
    // The sub-rectangle is a view into the patch and has the marker's exact size and type, so
    // copyTo writes through it. With a mismatch it would allocate a new matrix and leave the patch
    // white.
    marker.copyTo(patch(cv::Rect(kCell * kQuietCells, kCell * kQuietCells, marker.cols, marker.rows)));
    return patch;
}

// The print's corners on the plane: top-left, top-right, bottom-right, bottom-left as printed.
std::array<cv::Vec3d, 4> PrintCorners(const ImageTargetPlan& m) {
    const double w = m.width / 2, h = m.height / 2;
    return {cv::Vec3d(m.x - w, m.y + h, 0), cv::Vec3d(m.x + w, m.y + h, 0), cv::Vec3d(m.x + w, m.y - h, 0),
            cv::Vec3d(m.x - w, m.y - h, 0)};
}

// The share of the print's picture area that the picture shows: inside the
// picture, not under the occluder. Counted on a mask at a sixteenth of a
// pixel's precision along the outline.
double VisibleFraction(const SequencePlan& s, const std::array<cv::Point2d, 4>& corners, const cv::Rect* bar) {
    std::vector<cv::Point2f> outline(corners.begin(), corners.end());
    // The area of the whole outline, including any part outside the picture; it is the denominator
    // below.
    const double area = std::abs(cv::contourArea(outline));
    // A print seen edge-on or from very far counts as not visible, which also avoids dividing by
    // next to nothing.
    if (area < 1) return 0;
    constexpr int kShift = 4;
    std::vector<cv::Point> fixed;
    for (const auto& c : corners)
        fixed.emplace_back(int(std::lround((c.x) * (1 << kShift))), int(std::lround((c.y) * (1 << kShift))));
    // The mask is only as large as the picture, so whatever lies outside is never counted: a print
    // half out of the picture comes to about 0.5.
    cv::Mat mask(s.height, s.width, CV_8U, cv::Scalar(0));
    cv::fillConvexPoly(mask, fixed, cv::Scalar(255), cv::LINE_8, kShift);
    // While entering and leaving, the bar reaches past the picture; a region outside the matrix
    // would throw, so it is clipped first.
    if (bar) mask(*bar & cv::Rect(0, 0, s.width, s.height)).setTo(0);
    // Filling also sets pixels the outline only touches, so the count can slightly exceed the
    // exact area; the share is held to 1.
    return std::min(1.0, cv::countNonZero(mask) / area);
}

// Nine numbers in one flat array, row by row.
nlohmann::json Numbers(const cv::Matx33d& m) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < 9; ++i) a.push_back(m.val[i]);
    return a;
}
nlohmann::json Numbers(const cv::Vec3d& v) { return {v[0], v[1], v[2]}; }

}  // namespace

// Uses only the plan and the frame number, with no state carried from frame to frame. In the world
// the prints lie in the plane z = 0 with y up; in camera space x points right, y down and z
// forward.
FrameTruth TruthAt(const SequencePlan& s, int frame) {
    FrameTruth f;
    f.index = frame;
    f.time = frame / s.fps;
    const double p = Progress(s, frame);
    // One full swing from side to side per run. The tilt has half the amplitude and twice the
    // pace, and the distance varies by a quarter: 0.6 m ranges from 0.45 to 0.75 m. The phase
    // offsets keep the three from passing their middle values together.
    const double swing = s.swingDegrees * kPi / 180 * std::sin(2 * kPi * p);
    const double tilt = 0.5 * s.swingDegrees * kPi / 180 * std::sin(4 * kPi * p + 0.7);
    const double distance = s.distance * (1 + 0.25 * std::sin(2 * kPi * p + 1.3));
    cv::Vec3d centre(distance * std::sin(swing) * std::cos(tilt), distance * std::sin(tilt),
                     distance * std::cos(swing) * std::cos(tilt));
    // The view direction is fixed before the pan is added, so panning slides the camera without
    // turning it. Taken afterwards, it would keep the plane's origin in the middle of the picture
    // and no print there could leave it.
    const cv::Vec3d forward = Normalized(-centre);
    // Only a panned plan moves: a plan without pan gives the numbers it always gave.
    if (s.panFrom != 0 || s.panTo != 0) centre[0] += s.panFrom + (s.panTo - s.panFrom) * p;
    // The cross product fails when the camera looks straight up or down. The tilt is at most half
    // the swing, so a swing of 80 degrees stays at 40 or less.
    cv::Vec3d right = Normalized(forward.cross(cv::Vec3d(0, 1, 0)));
    cv::Vec3d down = forward.cross(right);
    const double roll = s.rollDegrees * kPi / 180 * std::sin(2 * kPi * p * 1.5);
    // Both rolled axes are computed from the old pair before either is replaced; overwriting right
    // first would skew down.
    const cv::Vec3d r2 = std::cos(roll) * right + std::sin(roll) * down;
    const cv::Vec3d d2 = -std::sin(roll) * right + std::cos(roll) * down;
    right = r2;
    down = d2;
    // The rows are the camera's axes in world coordinates, so multiplying a world vector gives its
    // right, down and forward parts. The translation then puts the camera's centre at zero.
    f.cameraRotation = {right[0], right[1], right[2], down[0], down[1], down[2], forward[0], forward[1], forward[2]};
    f.cameraTranslation = -(f.cameraRotation * centre);

    const cv::Matx33d k = CameraMatrix(s);
    cv::Rect bar;
    const bool occluding = Occluding(s, frame, &bar);
    for (const MarkerPlan& m : s.markers) {
        MarkerTruth t;
        t.id = m.id;
        // Markers lie in the plane without a turn of their own, so each shares the camera's
        // rotation and differs only in where its centre falls.
        t.rotation = f.cameraRotation;
        t.translation = f.cameraRotation * cv::Vec3d(m.x, m.y, 0) + f.cameraTranslation;
        bool front = true;
        const auto corners = PatchCorners(m, 1.0);
        // Project stands left of && so that every corner is computed even after one has failed;
        // the other way round the rest would be skipped.
        for (int i = 0; i < 4; ++i) front = Project(k, f.cameraRotation, f.cameraTranslation, corners[size_t(i)],
                                                    t.corners[size_t(i)]) && front;
        bool inside = front;
        double side = 1e9;
        cv::Point2d low = t.corners[0], high = t.corners[0];
        for (int i = 0; i < 4; ++i) {
            const cv::Point2d& a = t.corners[size_t(i)];
            inside = inside && a.x >= 0 && a.y >= 0 && a.x <= s.width - 1 && a.y <= s.height - 1;
            side = std::min(side, cv::norm(a - t.corners[size_t((i + 1) % 4)]));
            low = {std::min(low.x, a.x), std::min(low.y, a.y)};
            high = {std::max(high.x, a.x), std::max(high.y, a.y)};
        }
        const cv::Rect2d box(low, high);
        t.inPicture = inside;
        // Zero marks a marker with a corner that is not in front of the camera; otherwise this is
        // its shortest projected edge.
        t.sidePixels = front ? side : 0;
        // The quiet zone counts: a detector needs the white around the square.
        const double margin = side * kQuietCells / kMarkerCells;
        // The margin is a third of the shortest edge, so 20 pixels for an edge of 60. It is added
        // to the upright bounding box, so for a rolled marker the bar may count as covering it
        // when it only crosses an empty corner of the box.
        const cv::Rect2d grown(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin);
        t.occluded = occluding && (grown & cv::Rect2d(bar)).area() > 0;
        f.markers.push_back(t);
    }
    for (const ImageTargetPlan& m : s.targets) {
        ImageTargetTruth t;
        t.name = m.name;
        t.rotation = f.cameraRotation;
        t.translation = f.cameraRotation * cv::Vec3d(m.x, m.y, 0) + f.cameraTranslation;
        const auto corners = PrintCorners(m);
        bool front = true;
        for (size_t i = 0; i < 4; ++i)
            front = Project(k, f.cameraRotation, f.cameraTranslation, corners[i], t.corners[i]) && front;
        if (front) {
            // Pixel centres sit at whole coordinates, so the picture reaches from -0.5 to width -
            // 0.5. The marker test above stops at the outermost centres and is half a pixel
            // stricter.
            bool inside = true;
            for (const auto& a : t.corners)
                inside = inside && a.x >= -0.5 && a.y >= -0.5 && a.x <= s.width - 0.5 && a.y <= s.height - 0.5;
            t.inPicture = inside;
            // A null bar tells VisibleFraction that nothing covers the print in this frame.
            t.visibleFraction = VisibleFraction(s, t.corners, occluding ? &bar : nullptr);
            t.inView = t.visibleFraction > 0;
        }
        f.targets.push_back(t);
    }
    return f;
}

// Expects frames in rising order and a name at most once per frame. Frames 3, 4, 5 and 9 above the
// share give the runs 3-5 and 9-9; a target that never reaches it gives an empty list.
std::vector<std::pair<int, int>> VisibleRuns(const std::vector<FrameTruth>& truth, const std::string& target,
                                             double share) {
    std::vector<std::pair<int, int>> runs;
    for (const FrameTruth& f : truth)
        for (const ImageTargetTruth& t : f.targets) {
            if (t.name != target || t.visibleFraction < share) continue;
            if (!runs.empty() && runs.back().second == f.index - 1)
                runs.back().second = f.index;
            else
                runs.emplace_back(f.index, f.index);
        }
    return runs;
}

// Paints in layers: background, targets, markers, bar, then blur, lighting and noise over
// everything. The truth must come from the same plan, because the bar, the lighting and the noise
// go by its frame index as well as by its pose.
cv::Mat DrawFrame(const SequencePlan& s, const FrameTruth& truth) {
    cv::Mat frame = Background(s);
    const cv::Matx33d k = CameraMatrix(s);
    for (const ImageTargetPlan& m : s.targets) {
        const auto corners = PrintCorners(m);
        std::vector<cv::Point2f> dst;
        bool front = true;
        for (const auto& c : corners) {
            cv::Point2d p;
            front = Project(k, truth.cameraRotation, truth.cameraTranslation, c, p) && front;
            dst.emplace_back(float(p.x), float(p.y));
        }
        // A corner behind the camera has no image point, so no homography can be fitted and the
        // whole print is left out.
        if (!front || m.picture.empty()) continue;
        // The picture's pixel centres at whole coordinates: its outline is half a pixel out.
        const float w = float(m.picture.cols) - 0.5f, h = float(m.picture.rows) - 0.5f;
        const std::vector<cv::Point2f> src{{-0.5f, -0.5f}, {w, -0.5f}, {w, h}, {-0.5f, h}};
        const cv::Mat homography = cv::getPerspectiveTransform(src, dst);
        // A picture drawn smaller than it is printed is smoothed first, as a
        // lens would: no aliasing that a real camera never shows.
        const double across = std::max(cv::norm(dst[1] - dst[0]), cv::norm(dst[2] - dst[3]));
        const double shrink = across / m.picture.cols;
        cv::Mat source = m.picture;
        if (shrink < 0.7) cv::GaussianBlur(m.picture, source, cv::Size(), 0.45 / shrink);
        // The transparent border leaves pixels outside the print as they are, which keeps the
        // background and earlier prints. Where prints overlap, the later one wins.
        cv::warpPerspective(source, frame, homography, frame.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    }
    // The marker's size is that of the black square, while the patch includes the margin: 10 cells
    // over 6. Without this factor the square would come out too small for the corners in the
    // truth.
    const double patchScale = double(kMarkerCells + 2 * kQuietCells) / kMarkerCells;
    for (const MarkerPlan& m : s.markers) {
        const cv::Mat patch = MarkerPatch(m.id);
        const auto corners = PatchCorners(m, patchScale);
        std::vector<cv::Point2f> dst, src{{0, 0}, {float(patch.cols), 0}, {float(patch.cols), float(patch.rows)},
                                          {0, float(patch.rows)}};
        bool front = true;
        for (const auto& c : corners) {
            cv::Point2d p;
            front = Project(k, truth.cameraRotation, truth.cameraTranslation, c, p) && front;
            dst.emplace_back(float(p.x), float(p.y));
        }
        if (!front) continue;
        // Pixel centres sit at whole coordinates: the patch's edge is half a pixel out.
        for (auto& p : src) p -= cv::Point2f(0.5f, 0.5f);
        const cv::Mat h = cv::getPerspectiveTransform(src, dst);
        // Smoothed to the picture's scale first, as a lens would: sampled
        // sharp, an edge snaps to whole pixels, a bias the truth does not have.
        const double across = std::max(cv::norm(dst[1] - dst[0]), cv::norm(dst[2] - dst[3]));
        const double shrink = across / patch.cols;
        cv::Mat source = patch;
        // The blur grows as the patch shrinks: 240 pixels drawn 60 wide give a shrink of 0.25 and
        // a sigma of 1.8.
        if (shrink < 0.7) cv::GaussianBlur(patch, source, cv::Size(), 0.45 / shrink);
        cv::warpPerspective(source, frame, h, frame.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    }
    cv::Rect bar;
    // Drawn before the blur and the noise so that the bar's edges look like the rest of the scene.
    if (Occluding(s, truth.index, &bar)) cv::rectangle(frame, bar, cv::Scalar(110), cv::FILLED);
    cv::Mat work;
    // Floating point keeps fractions and values beyond 0 to 255 until the end, so the steps below
    // do not each round and clip.
    frame.convertTo(work, CV_32F);
    if (s.blurPixels > 0) cv::GaussianBlur(work, work, cv::Size(), s.blurPixels);
    // Full brightness at both ends and darkest in the middle: a swing of 0.3 gives 1 at the first
    // and last frame and 0.7 halfway.
    const double gain = 1 - s.lightingSwing * 0.5 * (1 - std::cos(2 * kPi * Progress(s, truth.index)));
    work *= gain;
    if (s.noiseSigma > 0) {
        cv::Mat noise(work.size(), CV_32F);
        // The frame index is part of the seed, so the grain changes from frame to frame yet
        // repeats for the same plan.
        cv::RNG rng(s.seed * 104729u + uint32_t(truth.index) * 31u + 5u);
        rng.fill(noise, cv::RNG::NORMAL, 0, s.noiseSigma);
        work += noise;
    }
    work.convertTo(frame, CV_8U);  // saturates
    return frame;
}

// Returns a message on failure and nothing on success. The result is reset first and filled as the
// work goes on, so after a failure it may be partly filled.
std::optional<std::string> Write(const SequencePlan& plan, const std::filesystem::path& folder,
                                 const std::string& name, Sequence& out) {
    out = {};
    out.plan = plan;
    out.cameraMatrix = CameraMatrix(plan);
    std::error_code ec;
    // An error here is not reported by itself; without the folder the video cannot be opened, and
    // that message is returned.
    std::filesystem::create_directories(folder, ec);
    out.video = folder / (name + ".avi");
    out.calibration = folder / (name + ".calibration.json");
    out.groundTruth = folder / (name + ".truth.jsonl");

    // The last argument asks for colour frames, which is why each grey frame is converted to BGR
    // before it is written.
    cv::VideoWriter writer(out.video.string(), cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), plan.fps,
                           cv::Size(plan.width, plan.height), true);
    if (!writer.isOpened()) return out.video.string() + ": cannot write the video";
    writer.set(cv::VIDEOWRITER_PROP_QUALITY, 95);
    std::ofstream truth(out.groundTruth, std::ios::trunc);
    if (!truth) return out.groundTruth.string() + ": cannot write the ground truth";
    for (int i = 0; i < plan.frames; ++i) {
        // The truth comes first because DrawFrame takes its pose from it.
        FrameTruth f = TruthAt(plan, i);
        cv::Mat grey = DrawFrame(plan, f), colour;
        cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
        writer.write(colour);
        nlohmann::json line{{"frame", i},
                            {"time", f.time},
                            {"camera", {{"rotation", Numbers(f.cameraRotation)}, {"translation", Numbers(f.cameraTranslation)}}}};
        nlohmann::json markers = nlohmann::json::array();
        for (const MarkerTruth& m : f.markers) {
            nlohmann::json corners = nlohmann::json::array();
            for (const auto& c : m.corners) corners.push_back({c.x, c.y});
            markers.push_back({{"id", m.id},
                               {"inPicture", m.inPicture},
                               {"occluded", m.occluded},
                               {"sidePixels", m.sidePixels},
                               {"corners", corners},
                               {"rotation", Numbers(m.rotation)},
                               {"translation", Numbers(m.translation)}});
        }
        line["markers"] = markers;
        // The key is written only for plans with targets, while markers is there on every line, if
        // only as an empty array. Readers must allow for a line without targets.
        if (!f.targets.empty()) {
            nlohmann::json targets = nlohmann::json::array();
            for (const ImageTargetTruth& t : f.targets) {
                nlohmann::json corners = nlohmann::json::array();
                for (const auto& c : t.corners) corners.push_back({c.x, c.y});
                targets.push_back({{"name", t.name},
                                   {"inPicture", t.inPicture},
                                   {"inView", t.inView},
                                   {"visibleFraction", t.visibleFraction},
                                   {"corners", corners},
                                   {"rotation", Numbers(t.rotation)},
                                   {"translation", Numbers(t.translation)}});
            }
            line["targets"] = targets;
        }
        // dump without an indent puts no line breaks in the text, so each line is one complete
        // frame.
        truth << line.dump() << '\n';
        // Moved last, once the JSON line no longer needs it.
        out.truth.push_back(std::move(f));
    }
    writer.release();
    // The distortion is all zeros because Project applies none.
    const nlohmann::json calibration{{"imageSize", {plan.width, plan.height}},
                                     {"focalLength", {plan.focal, plan.focal}},
                                     {"principalPoint", {plan.width / 2.0, plan.height / 2.0}},
                                     {"distortion", {0, 0, 0, 0, 0}}};
    std::ofstream(out.calibration, std::ios::trunc) << calibration.dump(2) << '\n';
    if (!truth.good()) return out.groundTruth.string() + ": cannot write the ground truth";
    return std::nullopt;
}

}  // namespace korvamo::sequence
