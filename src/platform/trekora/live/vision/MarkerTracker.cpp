#include "trekora/live/vision/MarkerTracker.h"

#include <algorithm>
#include <cmath>

#include <opencv2/aruco.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace trekora {

namespace {
// Two poses whose corner fits differ by less than this factor are ambiguous.
constexpr double kAmbiguityRatio = 4.0;
// Markers larger than this (pixels a side) are searched for in a scaled-down window.
constexpr double kSearchSide = 64.0;
}  // namespace

struct MarkerTracker::Impl {
    cv::Ptr<cv::aruco::Dictionary> dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_4X4_50);
    cv::Ptr<cv::aruco::DetectorParameters> full = cv::aruco::DetectorParameters::create();
    cv::Ptr<cv::aruco::DetectorParameters> local = cv::aruco::DetectorParameters::create();
    cv::Ptr<cv::aruco::DetectorParameters> coarse;  // local, without corner refinement
    cv::Matx33d camera;
    cv::Mat distortion;
    std::vector<cv::Point3d> object;
    // Scratch, kept between frames.
    cv::Mat window;
    std::vector<int> ids;
    std::vector<std::vector<cv::Point2f>> corners, rejected;
};

MarkerTracker::MarkerTracker(const CameraCalibration& c, Options options)
    : mImpl(std::make_unique<Impl>()), mOptions(options) {
    Impl& m = *mImpl;
    m.camera = cv::Matx33d(c.fx, 0, c.cx, 0, c.fy, c.cy, 0, 0, 1);
    m.distortion = cv::Mat(1, 5, CV_64F);
    for (int i = 0; i < 5; ++i) m.distortion.at<double>(i) = c.distortion[size_t(i)];
    const double h = options.markerSize / 2;
    m.object = {{-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}};
    // Corners to a fraction of a pixel: the pose is only as good as they are.
    m.full->cornerRefinementMethod = cv::aruco::CORNER_REFINE_SUBPIX;
    m.local->cornerRefinementMethod = cv::aruco::CORNER_REFINE_SUBPIX;
    // Around a marker its square fills most of the window: only large candidates count.
    const double window = 1 + 2 * options.searchMargin;
    m.local->minMarkerPerimeterRate = 4.0 / window * 0.5;
    m.local->maxMarkerPerimeterRate = 4.0;
    // One threshold pass instead of three: the window holds one marker, of a known size.
    m.local->adaptiveThreshWinSizeMin = 13;
    m.local->adaptiveThreshWinSizeMax = 13;
    m.coarse = cv::makePtr<cv::aruco::DetectorParameters>(*m.local);
    m.coarse->cornerRefinementMethod = cv::aruco::CORNER_REFINE_NONE;
}

MarkerTracker::~MarkerTracker() = default;

const std::vector<MarkerDetection>& MarkerTracker::Process(const uint8_t* gray, int width, int height) {
    Impl& m = *mImpl;
    const cv::Mat frame(height, width, CV_8U, const_cast<uint8_t*>(gray));
    ++mFrames;
    // The whole frame while nothing is known, while a marker is lost (it
    // may come back anywhere) and periodically (new markers).
    bool full = mTracks.empty() || ++mSinceFull >= mOptions.fullSearchEvery;
    for (const Track& t : mTracks) full = full || t.missed > 0;

    // Steady state: each marker where it was, in a window around its last corners.
    std::vector<std::pair<int, std::vector<cv::Point2f>>> found;
    if (!full) {
        for (const Track& track : mTracks) {
            const MarkerDetection& last = track.last;
            double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18, side = 0;
            for (size_t i = 0; i < 4; ++i) {
                const auto& a = last.corners[i];
                const auto& b = last.corners[(i + 1) % 4];
                minX = std::min(minX, a[0]);
                maxX = std::max(maxX, a[0]);
                minY = std::min(minY, a[1]);
                maxY = std::max(maxY, a[1]);
                side = std::max(side, std::hypot(a[0] - b[0], a[1] - b[1]));
            }
            const double margin = side * mOptions.searchMargin;
            const cv::Rect window = cv::Rect(cv::Point(int(std::floor(minX - margin)), int(std::floor(minY - margin))),
                                             cv::Point(int(std::ceil(maxX + margin)), int(std::ceil(maxY + margin)))) &
                                    cv::Rect(0, 0, width, height);
            bool seen = false;
            if (window.width > 8 && window.height > 8) {
                // A large marker is found as well in a smaller copy of its
                // window; its corners are then refined in the frame itself.
                const double scale = std::min(1.0, kSearchSide / side);
                const cv::Mat* search = &m.window;
                if (scale < 1) {
                    cv::resize(frame(window), m.window, cv::Size(), scale, scale, cv::INTER_AREA);
                } else {
                    m.window = frame(window);
                }
                cv::aruco::detectMarkers(*search, m.dictionary, m.corners, m.ids, scale < 1 ? m.coarse : m.local,
                                         m.rejected);
                for (size_t i = 0; i < m.ids.size(); ++i) {
                    if (m.ids[i] != last.id) continue;
                    std::vector<cv::Point2f>& c = m.corners[i];
                    // Pixel centres sit at whole coordinates in both pictures.
                    for (auto& p : c)
                        p = cv::Point2f(float((p.x + 0.5) / scale - 0.5 + window.x),
                                        float((p.y + 0.5) / scale - 0.5 + window.y));
                    if (scale < 1)
                        cv::cornerSubPix(frame, c, cv::Size(m.full->cornerRefinementWinSize, m.full->cornerRefinementWinSize),
                                         cv::Size(-1, -1),
                                         cv::TermCriteria(cv::TermCriteria::MAX_ITER | cv::TermCriteria::EPS,
                                                          m.full->cornerRefinementMaxIterations,
                                                          m.full->cornerRefinementMinAccuracy));
                    found.emplace_back(last.id, c);
                    seen = true;
                    break;
                }
            }
            if (!seen) {
                full = true;  // lost where it was: look everywhere this very frame
                break;
            }
        }
    }
    if (full) {
        found.clear();
        mSinceFull = 0;
        ++mFullSearches;
        cv::aruco::detectMarkers(frame, m.dictionary, m.corners, m.ids, m.full, m.rejected);
        for (size_t i = 0; i < m.ids.size(); ++i) found.emplace_back(m.ids[i], m.corners[i]);
    }

    mFound.clear();
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, corners] : found) {
        if (!mFound.empty() && mFound.back().id == id) continue;  // a marker printed twice: the first copy
        // A square seen nearly face-on has two poses that fit its corners
        // almost equally (mirror tilts): take the better fit unless the two
        // are that close, then the one nearer the marker's last rotation.
        std::vector<cv::Mat> rvecs, tvecs;
        cv::Mat errors;
        const int solutions = cv::solvePnPGeneric(m.object, corners, m.camera, m.distortion, rvecs, tvecs, false,
                                                  cv::SOLVEPNP_IPPE_SQUARE, cv::noArray(), cv::noArray(), errors);
        if (solutions <= 0) continue;
        int pick = 0;
        const Track* last = nullptr;
        for (const Track& t : mTracks)
            if (t.last.id == id) last = &t;
        if (solutions > 1 && last && errors.total() >= 2 &&
            errors.at<double>(1) < errors.at<double>(0) * kAmbiguityRatio) {
            cv::Matx33d before;
            for (int i = 0; i < 9; ++i) before.val[i] = last->last.rotation[size_t(i)];
            double best = 1e18;
            for (int k = 0; k < 2; ++k) {
                cv::Matx33d rk;
                cv::Rodrigues(rvecs[size_t(k)], rk);
                const double turn = std::acos(std::clamp((cv::trace(rk * before.t()) - 1) / 2, -1.0, 1.0));
                if (turn < best) {
                    best = turn;
                    pick = k;
                }
            }
        }
        cv::Matx33d r;
        cv::Rodrigues(rvecs[size_t(pick)], r);
        const cv::Vec3d tvec(tvecs[size_t(pick)].at<double>(0), tvecs[size_t(pick)].at<double>(1),
                             tvecs[size_t(pick)].at<double>(2));
        MarkerDetection d;
        d.id = id;
        for (size_t i = 0; i < 4; ++i) d.corners[i] = {double(corners[i].x), double(corners[i].y)};
        for (int i = 0; i < 9; ++i) d.rotation[size_t(i)] = r.val[i];
        d.translation = {tvec[0], tvec[1], tvec[2]};
        mFound.push_back(d);
    }

    // Known markers: those found now, and the lost ones for a while.
    std::vector<Track> tracks;
    for (const MarkerDetection& d : mFound) tracks.push_back({d, 0});
    for (const Track& t : mTracks) {
        const bool now = std::any_of(mFound.begin(), mFound.end(), [&](const auto& d) { return d.id == t.last.id; });
        if (!now && t.missed + 1 < mOptions.forgetAfter) tracks.push_back({t.last, t.missed + 1});
    }
    mTracks.swap(tracks);
    return mFound;
}

}  // namespace trekora
