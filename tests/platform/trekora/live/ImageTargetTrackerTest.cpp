// Image-target tracking on generated sequences: how often the targets are
// found where enough of them is visible, how far their poses are from the
// ground truth through the video's compression, that targets not in view
// are never reported, and how tracking quality becomes a status.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "sequence/SyntheticSequence.h"
#include "sequence/TargetPictures.h"
#include "support/ScratchDir.h"
#include "trekora/live/CameraCalibration.h"
#include "trekora/live/FrameSource.h"
#include "trekora/live/vision/ImageTargetTracker.h"

namespace {

using namespace korvamo::sequence;
using trekora::ImageTargetDetection;
using trekora::ImageTargetTracker;
using trekora::Status;
using trekora::StatusInfo;

const trekora::ImageTargetDatabase& Mission() {
    static const auto db = trekora::ImageTargetDatabase::Load(std::string(KORVAMO_SOURCE_DIR) +
                                                              "/assets/targets/mission.targets");
    return db;
}

ImageTargetPlan Target(const std::string& name, double x, double y) {
    ImageTargetPlan t;
    t.name = name;
    t.picture = DrawTargetPicture(name);
    t.x = x;
    t.y = y;
    return t;
}

trekora::CameraCalibration CalibrationOf(const SequencePlan& s) {
    trekora::CameraCalibration c;
    c.width = s.width;
    c.height = s.height;
    c.fx = c.fy = s.focal;
    c.cx = s.width / 2.0;
    c.cy = s.height / 2.0;
    return c;
}

double RotationErrorDegrees(const ImageTargetDetection& d, const ImageTargetTruth& t) {
    cv::Matx33d r;
    for (int i = 0; i < 9; ++i) r.val[i] = d.rotation[size_t(i)];
    const double c = std::clamp((cv::trace(r * t.rotation.t()) - 1) / 2, -1.0, 1.0);
    return std::acos(c) * 180 / 3.14159265358979323846;
}

struct Scores {
    int expected = 0, found = 0, strays = 0;
    double worstTranslationShare = 0;
    std::vector<double> rotationDegrees, translationShares;
    static double Quantile(std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[size_t(q * double(v.size() - 1))];
    }
};

// Scores one frame's output against its truth: targets at least 30 %
// visible are expected; a target reported while none of it is in view is
// a stray.
void Score(const std::vector<ImageTargetDetection>& out, const FrameTruth& truth, Scores& s) {
    for (const ImageTargetDetection& d : out) {
        const bool posed = d.status.Status != Status::NO_POSE;
        const auto it = std::find_if(truth.targets.begin(), truth.targets.end(),
                                     [&](const ImageTargetTruth& t) { return t.name == d.name; });
        if (it == truth.targets.end() || !it->inView) {
            s.strays += posed;
            continue;
        }
        if (it->visibleFraction < 0.3) continue;
        ++s.expected;
        if (!posed) continue;
        ++s.found;
        s.rotationDegrees.push_back(RotationErrorDegrees(d, *it));
        const cv::Vec3d tr(d.translation[0], d.translation[1], d.translation[2]);
        const double share = cv::norm(tr - it->translation) / cv::norm(it->translation);
        s.translationShares.push_back(share);
        s.worstTranslationShare = std::max(s.worstTranslationShare, share);
    }
}

// Two runs through the video's compression: the experience's frame size,
// where every frame is held to 2 degrees, and a quarter of it, where prints
// cover few pixels and only the bulk of the frames is held.
TEST(ImageTargetTracker, FindsTargetsAndTheirPosesOnTheSyntheticSequence) {
    const struct {
        const char* what;
        int width, height;
        double focal, distance;
        double p90, worst;  // rotation error limits, degrees (0: printed, not held)
    } runs[] = {
        {"1280 x 720", 1280, 720, 1000, 0.6, 1.0, 2.0},
        // Prints partly out of view or under the bar (their points all on one
        // side) reach several degrees in single frames at this size.
        {"640 x 360", 640, 360, 600, 0.5, 3.0, 0},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        testsupport::ScratchDir dir;
        SequencePlan plan;
        plan.width = run.width;
        plan.height = run.height;
        plan.frames = 60;
        plan.focal = run.focal;
        plan.distance = run.distance;
        plan.markers.clear();
        // Two of the database's four, side by side; the swing takes each partly out of view.
        plan.targets = {Target("Astronaut", -0.14, 0), Target("Oxygen", 0.14, 0)};
        Sequence seq;
        ASSERT_FALSE(Write(plan, dir.path(), "targets", seq));
        ImageTargetTracker tracker(trekora::CameraCalibration::Load(seq.calibration), Mission());
        trekora::VideoFrameSource frames;
        ASSERT_FALSE(frames.Open(seq.video, {4, true}));
        Scores s;
        for (size_t i = 0; i < seq.truth.size(); ++i) {
            const trekora::LiveFrame* f = frames.Take(double(i) / plan.fps);
            ASSERT_EQ(f->index, int64_t(i));
            const auto& out = tracker.Process(f->gray.data(), f->width, f->height);
            ASSERT_EQ(out.size(), Mission().targets.size());
            Score(out, seq.truth[i], s);
        }
        ASSERT_GT(s.expected, 90);
        EXPECT_GE(s.found, int(std::ceil(0.95 * s.expected))) << s.found << " of " << s.expected;
        EXPECT_EQ(s.strays, 0) << "targets reported that are not in view";
        const double median = Scores::Quantile(s.rotationDegrees, 0.5),
                     p90 = Scores::Quantile(s.rotationDegrees, 0.9), worst = Scores::Quantile(s.rotationDegrees, 1.0);
        std::printf("image targets, %s: %d of %d found (at least 30 %% visible); rotation error median %.2f, 90th "
                    "percentile %.2f, worst %.2f degrees; translation error median %.2f %%, worst %.2f %% of "
                    "distance\n",
                    run.what, s.found, s.expected, median, p90, worst, 100 * Scores::Quantile(s.translationShares, 0.5),
                    100 * s.worstTranslationShare);
        EXPECT_LE(median, 1.0);
        EXPECT_LE(p90, run.p90);
        if (run.worst > 0) EXPECT_LE(worst, run.worst);
        EXPECT_LE(s.worstTranslationShare, 0.03);
        // Steady state follows by flow: the feature search runs every frame only while nothing is followed.
        EXPECT_LE(tracker.searches(), 15) << "of " << tracker.frames();
    }
}

// The camera slides past one print: it is found once enough of it is in
// view, followed while it crosses the picture, and reported lost once it has left.
TEST(ImageTargetTracker, ATargetIsFoundWhileInViewAndLostWhenItLeaves) {
    SequencePlan plan;
    plan.width = 480;
    plan.height = 270;
    plan.frames = 50;
    plan.focal = 450;
    plan.swingDegrees = 8;
    plan.rollDegrees = 4;
    plan.panFrom = -0.75;
    plan.panTo = 0.75;
    plan.occluder = false;
    plan.markers.clear();
    plan.targets = {Target("Drone", 0, 0)};
    ImageTargetTracker tracker(CalibrationOf(plan), Mission());
    int found = 0, expected = 0, foundWhileGone = 0, framesGone = 0;
    for (int i = 0; i < plan.frames; ++i) {
        const FrameTruth truth = TruthAt(plan, i);
        const cv::Mat frame = DrawFrame(plan, truth);
        const auto& out = tracker.Process(frame.data, frame.cols, frame.rows);
        const ImageTargetDetection& drone = out[1];
        ASSERT_EQ(drone.name, "Drone");
        const bool posed = drone.status.Status != Status::NO_POSE;
        if (truth.targets[0].visibleFraction >= 0.3) {
            ++expected;
            found += posed;
        }
        if (!truth.targets[0].inView) {
            ++framesGone;
            foundWhileGone += posed;
            EXPECT_EQ(drone.status, (trekora::TargetStatus{Status::NO_POSE, StatusInfo::NOT_OBSERVED}));
        }
    }
    EXPECT_GT(framesGone, 5) << "the plan must take the print out of view at both ends";
    EXPECT_GT(expected, 20);
    EXPECT_GE(found, int(std::ceil(0.95 * expected))) << found << " of " << expected;
    EXPECT_EQ(foundWhileGone, 0);
}

TEST(ImageTargetTracker, TrackingQualityGivesTheStatus) {
    const ImageTargetTracker::Options o;  // 40 good inliers, motion limit 4 % of the diagonal
    const double diagonal = 1000;
    const struct {
        bool posed;
        int inliers;
        double motion;
        trekora::TargetStatus status;
    } cases[] = {
        {false, 0, 0, {Status::NO_POSE, StatusInfo::NOT_OBSERVED}},
        {false, 100, 0, {Status::NO_POSE, StatusInfo::NOT_OBSERVED}},
        {true, 40, 40, {Status::TRACKED, StatusInfo::NORMAL}},
        {true, 39, 0, {Status::LIMITED, StatusInfo::INSUFFICIENT_FEATURES}},
        {true, 100, 41, {Status::LIMITED, StatusInfo::EXCESSIVE_MOTION}},
        {true, 12, 41, {Status::LIMITED, StatusInfo::EXCESSIVE_MOTION}},  // motion is named first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.inliers) + " inliers, motion " + std::to_string(c.motion));
        EXPECT_EQ(ImageTargetTracker::TrackingStatus(c.posed, c.inliers, c.motion, diagonal, o), c.status);
    }
}

}  // namespace
