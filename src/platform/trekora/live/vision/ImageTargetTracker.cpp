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
constexpr double kMinSpread = 0.06;        // share of the print the agreeing matches must span
constexpr double kDetectThreshold = 3.0;   // RANSAC, pixels of the detection picture
constexpr double kTrackThreshold = 2.5;    // RANSAC, pixels of the frame
constexpr double kBackTrackError = 1.0;    // forward-backward flow disagreement, pixels
constexpr int kFlowWindow = 11;
constexpr int kFlowLevels = 3;
constexpr float kEdgeMargin = 6;           // points this close to the picture's edge are not followed
// Flow needs texture: a point in a flat patch (under something that covers
// the print) stays where it was guessed and would vouch for the guess.
constexpr double kMinTexture = 1e-4;
// Alignment to the print's picture: window and pyramid levels of its flow,
// the size above which a print is aligned in the half-size frame, and how
// far it may move a point (pixels of the frame it runs in).
constexpr int kAlignWindow = 13;
constexpr int kAlignLevels = 1;
constexpr double kAlignFullAcross = 280;
constexpr double kAlignMove = 8;
constexpr double kAmbiguityRatio = 1.5;    // two planar poses whose fits differ less: the one nearer the last

struct Track {
    bool active = false;
    bool hasPose = false;
    cv::Matx33d homography;             // picture to frame, in the last frame
    cv::Matx33d motion = cv::Matx33d::eye();  // the last frame's over the one before: the guess for the next
    std::vector<cv::Point2f> points;    // the target's features in view, in the frame
    std::vector<cv::Point2f> model;     // the same points in the target's picture
    cv::Vec3d rvec, tvec;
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
    }
    // A print in front of the camera projects with w > 0 at its corners.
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
    cv::Mat train;                           // the rows of the targets looked for
    std::vector<std::pair<int, int>> trainOwner;
    std::vector<Track> tracks;
    std::vector<std::vector<cv::Mat>> pictures;  // per target, its picture halved level by level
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
    cv::Mat warped, seen, searchMask, half;
    std::vector<std::pair<uint8_t, uint8_t>> samples;  // (picture, frame) grey pairs
    std::vector<cv::Point2f> aligned;
};

namespace {

// Moves a track's points onto the print: the picture is warped by the
// track's homography into the target's part of the frame (from the level
// of its pyramid nearest the size it shows at, its brightness matched to the
// frame's there), and each point is found in the frame by optical flow from
// where the warped picture has it. The homography is then fitted anew to
// the points that moved little. Flow from frame to frame alone would let
// the points wander off the print, a little each frame.
// Prints shown larger than `kAlignFullAcross` pixels are aligned in the
// half-size frame: as accurate for the pose, at a quarter of the work.
bool Align(ImageTargetTracker::Options const& options, const std::vector<cv::Mat>& levels, const TargetEntry& e,
           const cv::Mat& fullFrame, const cv::Mat& halfFrame, Track& track, cv::Mat& warped, cv::Mat& seenBlurred,
           std::vector<std::pair<uint8_t, uint8_t>>& samples, std::vector<cv::Point2f>& aligned,
           std::vector<uint8_t>& ok, std::vector<float>& error) {
    const cv::Matx33d& full = track.homography;
    const double fullAcross = std::max(cv::norm(Apply(full, {e.pictureWidth - 0.5f, -0.5f}) - Apply(full, {-0.5f, -0.5f})),
                                       cv::norm(Apply(full, {e.pictureWidth - 0.5f, e.pictureHeight - 0.5f}) -
                                                Apply(full, {-0.5f, e.pictureHeight - 0.5f})));
    const bool half = !halfFrame.empty() && fullAcross > kAlignFullAcross;
    const cv::Mat& frame = half ? halfFrame : fullFrame;
    const float scale = half ? 0.5f : 1.f;
    // Pixel centres at whole coordinates in both sizes.
    const cv::Matx33d toFrame = half ? cv::Matx33d(0.5, 0, -0.25, 0, 0.5, -0.25, 0, 0, 1) : cv::Matx33d::eye();
    const cv::Matx33d h = toFrame * full;
    const cv::Point2f outline[4] = {Apply(h, {-0.5f, -0.5f}), Apply(h, {e.pictureWidth - 0.5f, -0.5f}),
                                    Apply(h, {e.pictureWidth - 0.5f, e.pictureHeight - 0.5f}),
                                    Apply(h, {-0.5f, e.pictureHeight - 0.5f})};
    const cv::Rect roi = cv::boundingRect(std::vector<cv::Point2f>(outline, outline + 4)) & cv::Rect(0, 0, frame.cols, frame.rows);
    if (roi.width < 2 * kAlignWindow || roi.height < 2 * kAlignWindow) return false;
    const double across = std::max(cv::norm(outline[1] - outline[0]), cv::norm(outline[2] - outline[3]));
    // The level the print shows at nearest its own size (a warp that shrinks a picture much aliases it).
    size_t level = 0;
    while (level + 1 < levels.size() && levels[level + 1].cols >= across * 0.75) ++level;
    const double f = double(1 << level);
    // A halved level's pixel x sits at 2x of the one above (the reduction's kernel is centred there).
    const cv::Matx33d fromLevel(f, 0, 0, 0, f, 0, 0, 0, 1);
    const cv::Matx33d toRoi(1, 0, -roi.x, 0, 1, -roi.y, 0, 0, 1);
    cv::warpPerspective(levels[level], warped, toRoi * h * fromLevel, roi.size(), cv::INTER_LINEAR,
                        cv::BORDER_REPLICATE);
    // Both a little smoothed: the camera's blur, the compression's blocks
    // and the warp's own roughness differ less then.
    cv::GaussianBlur(warped, warped, cv::Size(), 2.5 * scale);
    cv::GaussianBlur(frame(roi), seenBlurred, cv::Size(), 2.5 * scale);
    const cv::Mat& seen = seenBlurred;
    std::vector<cv::Point2f> from;
    from.reserve(track.model.size());
    for (const cv::Point2f& m : track.model) from.push_back(Apply(h, m) - cv::Point2f(float(roi.x), float(roi.y)));
    // Brightness and contrast matched around the points, then again over
    // those that agree (what covers the print must not set its lighting).
    samples.clear();
    for (const cv::Point2f& p : from)
        for (int dy = -4; dy <= 4; dy += 4)
            for (int dx = -4; dx <= 4; dx += 4) {
                const int x = cvRound(p.x) + dx, y = cvRound(p.y) + dy;
                if (x >= 0 && y >= 0 && x < roi.width && y < roi.height)
                    samples.emplace_back(warped.at<uint8_t>(y, x), seen.at<uint8_t>(y, x));
            }
    double gain = 1, offset = 0;
    for (int pass = 0; pass < 2; ++pass) {
        double n = 0, sw = 0, sf = 0, sww = 0, sff = 0;
        for (const auto& [w, f] : samples) {
            if (pass == 1 && std::abs(gain * w + offset - f) > 40) continue;
            n += 1;
            sw += w;
            sf += f;
            sww += double(w) * w;
            sff += double(f) * f;
        }
        if (n < 16) return false;
        const double mw = sw / n, mf = sf / n;
        const double vw = sww / n - mw * mw, vf = sff / n - mf * mf;
        if (vw <= 1) return false;
        gain = std::sqrt(std::max(vf, 0.0) / vw);
        offset = mf - gain * mw;
    }
    warped.convertTo(warped, CV_8U, gain, offset);
    aligned = from;
    cv::calcOpticalFlowPyrLK(warped, seen, from, aligned, ok, error, cv::Size(kAlignWindow, kAlignWindow), kAlignLevels,
                             cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.01),
                             cv::OPTFLOW_USE_INITIAL_FLOW, kMinTexture);
    std::vector<cv::Point2f> points, model;
    for (size_t i = 0; i < from.size(); ++i) {
        if (!ok[i] || cv::norm(aligned[i] - from[i]) > kAlignMove) continue;
        const cv::Point2f p = aligned[i] + cv::Point2f(float(roi.x), float(roi.y));
        points.emplace_back((p.x + 0.5f) / scale - 0.5f, (p.y + 0.5f) / scale - 0.5f);
        model.push_back(track.model[i]);
    }
    if (int(points.size()) < options.minInliers) return false;
    std::vector<uint8_t> inlier;
    const cv::Mat fit = cv::findHomography(model, points, cv::RANSAC, 1.5, inlier, 2000, 0.995);
    if (fit.empty()) return false;
    size_t kept = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!inlier[i]) continue;
        points[kept] = points[i];
        model[kept] = model[i];
        ++kept;
    }
    if (int(kept) < options.minInliers || !Plausible(cv::Matx33d(fit), e)) return false;
    points.resize(kept);
    model.resize(kept);
    track.points.swap(points);
    track.model.swap(model);
    track.homography = cv::Matx33d(fit);
    return true;
}

}  // namespace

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
    for (const TargetEntry& e : mDatabase.targets) {
        std::vector<cv::Mat> levels{cv::Mat(e.pictureHeight, e.pictureWidth, CV_8U, const_cast<uint8_t*>(e.picture.data())).clone()};
        while (levels.back().cols >= 64 && levels.back().rows >= 64) {
            cv::Mat half;
            cv::pyrDown(levels.back(), half);
            levels.push_back(half);
        }
        m.pictures.push_back(std::move(levels));
    }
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

// The target's features through the track's homography, those well inside
// the frame, at most `cap`: the first in the database's order, which spreads
// every prefix over the print.
void Seed(Track& track, const TargetEntry& e, cv::Size frame, int cap) {
    track.points.clear();
    track.model.clear();
    for (const TargetFeature& f : e.features) {
        if (track.points.size() >= size_t(cap)) break;
        const cv::Point2f p = Apply(track.homography, {f.x, f.y});
        if (p.x < kEdgeMargin || p.y < kEdgeMargin || p.x > frame.width - 1 - kEdgeMargin ||
            p.y > frame.height - 1 - kEdgeMargin)
            continue;
        track.points.push_back(p);
        track.model.emplace_back(f.x, f.y);
    }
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
    // Frames wider than the detection picture are followed in a half-size
    // copy (alignment to the print puts the points right again).
    const bool halve = width > mOptions.detectionWidth;
    const float flowScale = halve ? 0.5f : 1.f;
    if (halve) cv::resize(frame, m.half, cv::Size(width / 2, height / 2), 0, 0, cv::INTER_AREA);
    if (!halve) m.half.release();
    const cv::Mat& flowFrame = halve ? m.half : frame;
    const auto toFlow = [&](cv::Point2f p) {
        return cv::Point2f((p.x + 0.5f) * flowScale - 0.5f, (p.y + 0.5f) * flowScale - 0.5f);
    };
    const auto fromFlow = [&](cv::Point2f p) {
        return cv::Point2f((p.x + 0.5f) / flowScale - 0.5f, (p.y + 0.5f) / flowScale - 0.5f);
    };
    bool pyramidBuilt = false;
    const auto buildPyramid = [&] {
        if (pyramidBuilt) return;
        cv::buildOpticalFlowPyramid(flowFrame, m.current, cv::Size(kFlowWindow, kFlowWindow), kFlowLevels, true);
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
            // The features in view where the last frame had them, guessed on
            // into this one by the last frame's motion.
            const cv::Matx33d before = track.homography;
            Seed(track, mDatabase.targets[t], frame.size(), mOptions.flowPoints);
            m.forward.resize(track.points.size());
            for (size_t i = 0; i < track.points.size(); ++i) {
                m.forward[i] = toFlow(Apply(track.motion, track.points[i]));
                track.points[i] = toFlow(track.points[i]);
            }
            if (!track.points.empty()) {
                cv::calcOpticalFlowPyrLK(m.previous, m.current, track.points, m.forward, m.okForward, m.flowError,
                                         cv::Size(kFlowWindow, kFlowWindow), kFlowLevels, stop,
                                         cv::OPTFLOW_USE_INITIAL_FLOW, kMinTexture);
                m.backward = track.points;
                cv::calcOpticalFlowPyrLK(m.current, m.previous, m.forward, m.backward, m.okBackward, m.flowError,
                                         cv::Size(kFlowWindow, kFlowWindow), kFlowLevels, stop,
                                         cv::OPTFLOW_USE_INITIAL_FLOW, kMinTexture);
            }
            std::vector<cv::Point2f> points, model;
            std::vector<double> moved;
            for (size_t i = 0; i < track.points.size(); ++i) {
                if (!m.okForward[i] || !m.okBackward[i] ||
                    cv::norm(m.backward[i] - track.points[i]) > kBackTrackError * flowScale)
                    continue;
                const cv::Point2f p = fromFlow(m.forward[i]);
                if (p.x < kEdgeMargin || p.y < kEdgeMargin || p.x > width - 1 - kEdgeMargin ||
                    p.y > height - 1 - kEdgeMargin)
                    continue;
                points.push_back(p);
                model.push_back(track.model[i]);
                moved.push_back(cv::norm(p - fromFlow(track.points[i])));
            }
            std::vector<uint8_t> inlier;
            cv::Mat h;
            if (int(points.size()) >= mOptions.minInliers)
                h = cv::findHomography(model, points, cv::RANSAC, kTrackThreshold, inlier, 2000, 0.995);
            bool kept = !h.empty() && std::count(inlier.begin(), inlier.end(), uint8_t(1)) >= mOptions.minInliers &&
                        Plausible(cv::Matx33d(h), mDatabase.targets[t]);
            if (kept) {
                mOut[t].motion = Median(moved);
                track.homography = cv::Matx33d(h);
                // More points than the flow needed, where its homography puts them.
                Seed(track, mDatabase.targets[t], frame.size(), mOptions.alignPoints);
                kept = Align(mOptions, m.pictures[t], mDatabase.targets[t], frame, m.half, track, m.warped, m.seen, m.samples,
                             m.aligned, m.okForward, m.flowError);
            }
            if (!kept) {
                track.active = false;
                track.motion = cv::Matx33d::eye();
                lostNow = true;
                continue;
            }
            track.motion = track.homography * before.inv();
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
        if (halve && scale == 0.5) {
            picture = &m.half;
        } else if (scale < 1) {
            cv::resize(frame, m.small, cv::Size(), scale, scale, cv::INTER_AREA);
            picture = &m.small;
        }
        // Features only where no followed target is: the others' have all the room.
        m.searchMask.create(picture->size(), CV_8U);
        m.searchMask.setTo(255);
        for (size_t t = 0; t < m.tracks.size(); ++t) {
            if (!m.tracks[t].active) continue;
            const TargetEntry& e = mDatabase.targets[t];
            std::vector<cv::Point> outline;
            for (const cv::Point2f c : {cv::Point2f(-0.5f, -0.5f), cv::Point2f(e.pictureWidth - 0.5f, -0.5f),
                                        cv::Point2f(e.pictureWidth - 0.5f, e.pictureHeight - 0.5f),
                                        cv::Point2f(-0.5f, e.pictureHeight - 0.5f)}) {
                const cv::Point2f p = Apply(m.tracks[t].homography, c);
                outline.emplace_back(cvRound((p.x + 0.5) * scale - 0.5), cvRound((p.y + 0.5) * scale - 0.5));
            }
            cv::fillConvexPoly(m.searchMask, outline, cv::Scalar(0));
        }
        m.orb->detectAndCompute(*picture, m.searchMask, m.keypoints, m.frameDescriptors);
        // Matched against the targets looked for only (the followed ones' parts of the frame are masked out).
        m.train.release();
        m.trainOwner.clear();
        for (size_t r = 0; r < m.owner.size();) {
            const int target = m.owner[r].first;
            size_t end = r;
            while (end < m.owner.size() && m.owner[end].first == target) ++end;
            if (!m.tracks[size_t(target)].active) {
                m.train.push_back(m.descriptors.rowRange(int(r), int(end)));
                m.trainOwner.insert(m.trainOwner.end(), m.owner.begin() + long(r), m.owner.begin() + long(end));
            }
            r = end;
        }
        if (!m.keypoints.empty() && !m.train.empty()) {
            m.matches.clear();  // the matcher adds to what the vector holds
            m.matcher.knnMatch(m.frameDescriptors, m.train, m.matches, 2);
            std::vector<std::vector<cv::Point2f>> from(m.tracks.size()), to(m.tracks.size());
            for (const auto& pair : m.matches) {
                if (pair.empty()) continue;
                if (pair.size() > 1 && pair[0].distance >= kRatio * pair[1].distance) continue;
                const auto [target, feature] = m.trainOwner[size_t(pair[0].trainIdx)];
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
                // Matches that agree only within a small patch of the print
                // (a letter two names share) are no sighting of it.
                std::vector<cv::Point2f> agreeing;
                for (size_t i = 0; i < inlier.size(); ++i)
                    if (inlier[i]) agreeing.push_back(from[t][i]);
                const TargetEntry& e = mDatabase.targets[t];
                if (cv::boundingRect(agreeing).area() < kMinSpread * e.pictureWidth * e.pictureHeight) continue;
                Track& track = m.tracks[t];
                track.homography = cv::Matx33d(h);
                Seed(track, mDatabase.targets[t], frame.size(), mOptions.alignPoints);
                if (int(track.points.size()) < mOptions.minInliers) continue;
                track.hasPose = false;
                track.motion = cv::Matx33d::eye();
                // The match's homography is as good as the features' positions (of a reduced
                // picture); aligning to the print makes it as good as the pixels.
                track.active = Align(mOptions, m.pictures[t], mDatabase.targets[t], frame, m.half, track, m.warped, m.seen, m.samples,
                                     m.aligned, m.okForward, m.flowError);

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
            cv::Mat errors;
            const int solutions = cv::solvePnPGeneric(object, track.points, m.camera, m.distortion, rvecs, tvecs, false,
                                                      cv::SOLVEPNP_IPPE, cv::noArray(), cv::noArray(), errors);
            if (solutions > 0) {
                errors.convertTo(errors, CV_64F);  // float points give float errors
                // Seen from afar a print's two mirror tilts fit almost alike:
                // then the one nearer the last pose.
                size_t pick = 0;
                if (solutions > 1 && track.hasPose && errors.total() >= 2 &&
                    errors.at<double>(1) < errors.at<double>(0) * kAmbiguityRatio) {
                    cv::Matx33d before, r0, r1;
                    cv::Rodrigues(track.rvec, before);
                    cv::Rodrigues(rvecs[0], r0);
                    cv::Rodrigues(rvecs[1], r1);
                    if (cv::trace(r1 * before.t()) > cv::trace(r0 * before.t())) pick = 1;
                }
                cv::Mat rvec = rvecs[pick], tvec = tvecs[pick];
                cv::solvePnPRefineLM(object, track.points, m.camera, m.distortion, rvec, tvec);
                track.rvec = cv::Vec3d(rvec.ptr<double>());
                track.tvec = cv::Vec3d(tvec.ptr<double>());
                posed = track.tvec[2] > 0;
            }
            track.hasPose = posed;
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
