#include "trekora/live/vision/ImageTargetTracker.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace trekora {

namespace {

constexpr double kRatio = 0.8;             // best match at most this share of the second best's distance
constexpr int kMinMatches = 15;            // matches a target needs before a homography is tried
constexpr double kDetectThreshold = 3.0;   // RANSAC, pixels of the detection picture
constexpr double kTrackThreshold = 2.5;    // RANSAC, pixels of the frame
constexpr double kBackTrackError = 1.0;    // forward-backward flow disagreement, pixels
constexpr int kFlowWindow = 15;
constexpr int kFlowLevels = 3;
constexpr float kEdgeMargin = 6;           // points this close to the picture's edge are not followed

struct Track {
    bool active = false;
    std::vector<cv::Point2f> points;    // in the last frame
    std::vector<cv::Point2f> velocity;  // pixels a frame
    std::vector<cv::Point2f> model;     // the same points in the target's picture
    cv::Matx33d homography;             // picture to frame
    cv::Vec3d rvec, tvec;
    size_t seeded = 0;                  // points at the last seeding
    int sinceSeed = 0;
};

cv::Point3f OnPrint(const TargetEntry& t, const cv::Point2f& p) {
    // Pixel centres sit at whole coordinates: the print spans -0.5 .. size - 0.5.
    return {float(((p.x + 0.5) / t.pictureWidth - 0.5) * t.width), float((0.5 - (p.y + 0.5) / t.pictureHeight) * t.height),
            0.f};
}

cv::Point2f Apply(const cv::Matx33d& h, const cv::Point2f& p) {
    const cv::Vec3d v = h * cv::Vec3d(p.x, p.y, 1);
    return {float(v[0] / v[2]), float(v[1] / v[2])};
}

// A homography a flat print can have in view: it keeps the print's outline
// convex and the right way round, and not absurdly small.
bool Plausible(const cv::Matx33d& h, const TargetEntry& t) {
    const cv::Point2f c[4] = {Apply(h, {-0.5f, -0.5f}), Apply(h, {t.pictureWidth - 0.5f, -0.5f}),
                              Apply(h, {t.pictureWidth - 0.5f, t.pictureHeight - 0.5f}),
                              Apply(h, {-0.5f, t.pictureHeight - 0.5f})};
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f a = c[(i + 1) % 4] - c[i], b = c[(i + 2) % 4] - c[(i + 1) % 4];
        if (a.x * b.y - a.y * b.x <= 0) return false;
        // Projected points of a print in front of the camera keep w > 0 at every corner.
    }
    for (const cv::Point2f q : {cv::Point2f(-0.5f, -0.5f), cv::Point2f(t.pictureWidth - 0.5f, t.pictureHeight - 0.5f)}) {
        const cv::Vec3d v = h * cv::Vec3d(q.x, q.y, 1);
        if (v[2] <= 0) return false;
    }
    return std::abs(cv::contourArea(std::vector<cv::Point2f>(c, c + 4))) > 100;
}

double Median(std::vector<double>& v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

}  // namespace

struct ImageTargetTracker::Impl {
    cv::Matx33d camera;
    cv::Mat distortion;
    cv::Ptr<cv::ORB> orb;
    cv::BFMatcher matcher{cv::NORM_HAMMING};
    cv::Mat descriptors;                   // every target's, one after another
    std::vector<std::pair<int, int>> owner;  // row -> (target, feature)
    std::vector<Track> tracks;
    std::vector<cv::Mat> previous, current;  // pyramids of the last and this frame
    bool havePrevious = false;
    // Scratch, kept between frames.
    cv::Mat small;
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat frameDescriptors;
    std::vector<std::vector<cv::DMatch>> matches;
    std::vector<cv::Point2f> forward, backward;
    std::vector<uint8_t> okForward, okBackward;
    std::vector<float> flowError;
};

ImageTargetTracker::ImageTargetTracker(const CameraCalibration& calibration, ImageTargetDatabase database)
    : ImageTargetTracker(calibration, std::move(database), Options{}) {}

ImageTargetTracker::ImageTargetTracker(const CameraCalibration& c, ImageTargetDatabase database, Options options)
    : mImpl(std::make_unique<Impl>()), mDatabase(std::move(database)), mOptions(options) {
    Impl& m = *mImpl;
    m.camera = cv::Matx33d(c.fx, 0, c.cx, 0, c.fy, c.cy, 0, 0, 1);
    m.distortion = cv::Mat(1, 5, CV_64F);
    for (int i = 0; i < 5; ++i) m.distortion.at<double>(i) = c.distortion[size_t(i)];
    m.orb = cv::ORB::create(options.detectionFeatures, 1.2f, 4, 19, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
    for (size_t t = 0; t < mDatabase.targets.size(); ++t) {
        const TargetEntry& e = mDatabase.targets[t];
        const cv::Mat d(int(e.features.size()), int(kTargetDescriptorBytes), CV_8U,
                        const_cast<uint8_t*>(e.descriptors.data()));
        m.descriptors.push_back(d);
        for (size_t f = 0; f < e.features.size(); ++f) m.owner.emplace_back(int(t), int(f));
        ImageTargetDetection out;
        out.target = int(t);
        out.name = e.name;
        mOut.push_back(out);
    }
    m.tracks.resize(mDatabase.targets.size());
}

ImageTargetTracker::~ImageTargetTracker() = default;

TargetStatus ImageTargetTracker::TrackingStatus(bool posed, int inliers, double motion, double diagonal,
                                                const Options& o) {
    if (!posed) return {Status::NO_POSE, StatusInfo::NOT_OBSERVED};
    if (motion > o.excessiveMotion * diagonal) return {Status::LIMITED, StatusInfo::EXCESSIVE_MOTION};
    if (inliers < o.goodInliers) return {Status::LIMITED, StatusInfo::INSUFFICIENT_FEATURES};
    return {Status::TRACKED, StatusInfo::NORMAL};
}

namespace {

// The target's features through `h`, those well inside the frame, thinned
// evenly to at most `cap`.
void Seed(Track& track, const TargetEntry& e, const cv::Matx33d& h, cv::Size frame, int cap) {
    track.points.clear();
    track.model.clear();
    for (const TargetFeature& f : e.features) {
        const cv::Point2f p = Apply(h, {f.x, f.y});
        if (p.x < kEdgeMargin || p.y < kEdgeMargin || p.x > frame.width - 1 - kEdgeMargin ||
            p.y > frame.height - 1 - kEdgeMargin)
            continue;
        track.points.push_back(p);
        track.model.emplace_back(f.x, f.y);
    }
    if (track.points.size() > size_t(cap)) {
        std::vector<cv::Point2f> points, model;
        const double step = double(track.points.size()) / cap;
        for (int i = 0; i < cap; ++i) {
            points.push_back(track.points[size_t(i * step)]);
            model.push_back(track.model[size_t(i * step)]);
        }
        track.points.swap(points);
        track.model.swap(model);
    }
    track.velocity.assign(track.points.size(), cv::Point2f(0, 0));
    track.seeded = track.points.size();
    track.sinceSeed = 0;
}

}  // namespace

const std::vector<ImageTargetDetection>& ImageTargetTracker::Process(const uint8_t* gray, int width, int height) {
    Impl& m = *mImpl;
    const cv::Mat frame(height, width, CV_8U, const_cast<uint8_t*>(gray));
    const double diagonal = std::hypot(width, height);
    ++mFrames;
    for (auto& o : mOut) {
        o.inliers = 0;
        o.motion = 0;
    }

    bool anyActive = false;
    for (const Track& t : m.tracks) anyActive = anyActive || t.active;
    bool pyramidBuilt = false;
    const auto buildPyramid = [&] {
        if (pyramidBuilt) return;
        cv::buildOpticalFlowPyramid(frame, m.current, cv::Size(kFlowWindow, kFlowWindow), kFlowLevels, false);
        pyramidBuilt = true;
    };

    // Followed targets: flow forward, back, and a homography through the survivors.
    bool lostNow = false;
    if (anyActive && m.havePrevious) {
        buildPyramid();
        const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);
        for (size_t t = 0; t < m.tracks.size(); ++t) {
            Track& track = m.tracks[t];
            if (!track.active) continue;
            m.forward.resize(track.points.size());
            for (size_t i = 0; i < track.points.size(); ++i) m.forward[i] = track.points[i] + track.velocity[i];
            cv::calcOpticalFlowPyrLK(m.previous, m.current, track.points, m.forward, m.okForward, m.flowError,
                                     cv::Size(kFlowWindow, kFlowWindow), kFlowLevels, stop,
                                     cv::OPTFLOW_USE_INITIAL_FLOW);
            m.backward = track.points;
            cv::calcOpticalFlowPyrLK(m.current, m.previous, m.forward, m.backward, m.okBackward, m.flowError,
                                     cv::Size(kFlowWindow, kFlowWindow), kFlowLevels, stop,
                                     cv::OPTFLOW_USE_INITIAL_FLOW);
            std::vector<cv::Point2f> points, model, velocity;
            for (size_t i = 0; i < track.points.size(); ++i) {
                const cv::Point2f p = m.forward[i];
                if (!m.okForward[i] || !m.okBackward[i] || cv::norm(m.backward[i] - track.points[i]) > kBackTrackError)
                    continue;
                if (p.x < kEdgeMargin || p.y < kEdgeMargin || p.x > width - 1 - kEdgeMargin ||
                    p.y > height - 1 - kEdgeMargin)
                    continue;
                points.push_back(p);
                model.push_back(track.model[i]);
                velocity.push_back(p - track.points[i]);
            }
            std::vector<uint8_t> inlier;
            cv::Mat h;
            if (int(points.size()) >= mOptions.minInliers)
                h = cv::findHomography(model, points, cv::RANSAC, kTrackThreshold, inlier, 2000, 0.995);
            size_t kept = 0;
            std::vector<double> motion;
            if (!h.empty()) {
                for (size_t i = 0; i < points.size(); ++i) {
                    if (!inlier[i]) continue;
                    points[kept] = points[i];
                    model[kept] = model[i];
                    velocity[kept] = velocity[i];
                    motion.push_back(cv::norm(velocity[i]));
                    ++kept;
                }
            }
            if (h.empty() || int(kept) < mOptions.minInliers || !Plausible(cv::Matx33d(h), mDatabase.targets[t])) {
                track.active = false;
                lostNow = true;
                continue;
            }
            points.resize(kept);
            model.resize(kept);
            velocity.resize(kept);
            track.points.swap(points);
            track.model.swap(model);
            track.velocity.swap(velocity);
            track.homography = cv::Matx33d(h);
            mOut[t].motion = Median(motion);
            ++track.sinceSeed;
        }
    }

    // Search: when nothing is followed, after a loss, and now and then for the others.
    bool anyInactive = false;
    anyActive = false;
    for (const Track& t : m.tracks) {
        anyInactive = anyInactive || !t.active;
        anyActive = anyActive || t.active;
    }
    ++mSinceSearch;
    if (anyInactive && (!anyActive || lostNow || mSinceSearch >= mOptions.searchEvery)) {
        mSinceSearch = 0;
        ++mSearches;
        const double scale = std::min(1.0, double(mOptions.detectionWidth) / width);
        const cv::Mat* picture = &frame;
        if (scale < 1) {
            cv::resize(frame, m.small, cv::Size(), scale, scale, cv::INTER_AREA);
            picture = &m.small;
        }
        m.orb->detectAndCompute(*picture, cv::noArray(), m.keypoints, m.frameDescriptors);
        if (!m.keypoints.empty() && !m.descriptors.empty()) {
            m.matcher.knnMatch(m.frameDescriptors, m.descriptors, m.matches, 2);
            std::vector<std::vector<cv::Point2f>> from(m.tracks.size()), to(m.tracks.size());
            for (const auto& pair : m.matches) {
                if (pair.empty()) continue;
                if (pair.size() > 1 && pair[0].distance >= kRatio * pair[1].distance) continue;
                const auto [target, feature] = m.owner[size_t(pair[0].trainIdx)];
                if (m.tracks[size_t(target)].active) continue;
                const TargetFeature& f = mDatabase.targets[size_t(target)].features[size_t(feature)];
                from[size_t(target)].emplace_back(f.x, f.y);
                // Pixel centres at whole coordinates in both pictures.
                const cv::Point2f k = m.keypoints[size_t(pair[0].queryIdx)].pt;
                to[size_t(target)].emplace_back(float((k.x + 0.5) / scale - 0.5), float((k.y + 0.5) / scale - 0.5));
            }
            for (size_t t = 0; t < m.tracks.size(); ++t) {
                if (int(from[t].size()) < kMinMatches) continue;
                std::vector<uint8_t> inlier;
                const cv::Mat h = cv::findHomography(from[t], to[t], cv::RANSAC, kDetectThreshold / scale, inlier, 2000,
                                                     0.995);
                if (h.empty()) continue;
                const int inliers = int(std::count(inlier.begin(), inlier.end(), uint8_t(1)));
                if (inliers < std::max(kMinMatches, mOptions.minInliers) ||
                    !Plausible(cv::Matx33d(h), mDatabase.targets[t]))
                    continue;
                Track& track = m.tracks[t];
                Seed(track, mDatabase.targets[t], cv::Matx33d(h), frame.size(), mOptions.trackPoints);
                if (int(track.points.size()) < mOptions.minInliers) continue;
                track.active = true;
                track.homography = cv::Matx33d(h);
                track.rvec = track.tvec = cv::Vec3d();
            }
        }
    }

    // Poses, and the points to follow into the next frame.
    for (size_t t = 0; t < m.tracks.size(); ++t) {
        Track& track = m.tracks[t];
        ImageTargetDetection& out = mOut[t];
        const TargetEntry& e = mDatabase.targets[t];
        bool posed = false;
        if (track.active) {
            std::vector<cv::Point3f> object;
            object.reserve(track.model.size());
            for (const cv::Point2f& p : track.model) object.push_back(OnPrint(e, p));
            std::vector<cv::Mat> rvecs, tvecs;
            if (cv::solvePnPGeneric(object, track.points, m.camera, m.distortion, rvecs, tvecs, false,
                                    cv::SOLVEPNP_IPPE) > 0) {
                cv::Mat rvec = rvecs[0], tvec = tvecs[0];
                cv::solvePnPRefineLM(object, track.points, m.camera, m.distortion, rvec, tvec);
                track.rvec = cv::Vec3d(rvec.ptr<double>());
                track.tvec = cv::Vec3d(tvec.ptr<double>());
                posed = track.tvec[2] > 0;
            }
            if (!posed) track.active = false;
        }
        out.inliers = posed ? int(track.points.size()) : 0;
        out.quality = posed ? std::min(1.0, double(out.inliers) / mOptions.goodInliers) : 0;
        out.status = TrackingStatus(posed, out.inliers, out.motion, diagonal, mOptions);
        if (!posed) continue;
        if (out.motion > mOptions.excessiveMotion * diagonal) out.quality *= 0.5;
        cv::Matx33d r;
        cv::Rodrigues(track.rvec, r);
        for (int i = 0; i < 9; ++i) out.rotation[size_t(i)] = r.val[i];
        out.translation = {track.tvec[0], track.tvec[1], track.tvec[2]};
        const cv::Point2f c[4] = {{-0.5f, -0.5f}, {e.pictureWidth - 0.5f, -0.5f},
                                  {e.pictureWidth - 0.5f, e.pictureHeight - 0.5f}, {-0.5f, e.pictureHeight - 0.5f}};
        for (size_t i = 0; i < 4; ++i) {
            const cv::Point2f p = Apply(track.homography, c[i]);
            out.corners[i] = {p.x, p.y};
        }
        // Points thin out as they leave the picture or fail the checks, and
        // parts of the print come into view: project the features again.
        if (track.points.size() < track.seeded * 6 / 10 || track.sinceSeed >= mOptions.reseedEvery) {
            Seed(track, e, track.homography, frame.size(), mOptions.trackPoints);
            if (int(track.points.size()) < mOptions.minInliers) track.active = false;
        }
    }

    anyActive = false;
    for (const Track& t : m.tracks) anyActive = anyActive || t.active;
    if (anyActive) {
        buildPyramid();
        std::swap(m.previous, m.current);
        m.havePrevious = true;
    } else {
        m.havePrevious = false;
    }
    return mOut;
}

}  // namespace trekora
