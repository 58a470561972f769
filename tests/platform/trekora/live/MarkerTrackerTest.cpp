// Coded-marker tracking on generated sequences: how often markers are
// found, and how far their poses are from the ground truth, through the
// video's compression; and that steady state searches the whole frame only
// when it must.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>
#include <string>

#include <opencv2/core.hpp>

#include "sequence/SyntheticSequence.h"
#include "support/ScratchDir.h"
#include "trekora/live/CameraCalibration.h"
#include "trekora/live/FrameSource.h"
#include "trekora/live/vision/MarkerTracker.h"

namespace {

using namespace korvamo::sequence;
using trekora::MarkerDetection;
using trekora::MarkerTracker;

struct Scores {
    int expected = 0, found = 0;
    std::vector<double> rotationDegrees;
    double worstTranslationShare = 0;
    double RotationQuantile(double q) {
        std::sort(rotationDegrees.begin(), rotationDegrees.end());
        return rotationDegrees.empty() ? 0 : rotationDegrees[size_t(q * double(rotationDegrees.size() - 1))];
    }
};

double RotationErrorDegrees(const MarkerDetection& d, const MarkerTruth& t) {
    cv::Matx33d r;
    for (int i = 0; i < 9; ++i) r.val[i] = d.rotation[size_t(i)];
    const cv::Matx33d delta = r * t.rotation.t();
    const double c = std::clamp((cv::trace(delta) - 1) / 2, -1.0, 1.0);
    return std::acos(c) * 180 / 3.14159265358979323846;
}

// Runs the tracker over the sequence's video; scores the markers of at least 40 px in full view.
Scores Track(const Sequence& seq, MarkerTracker& tracker) {
    trekora::VideoFrameSource frames;
    EXPECT_FALSE(frames.Open(seq.video, {4, true}));
    Scores s;
    for (size_t i = 0; i < seq.truth.size(); ++i) {
        const trekora::LiveFrame* f = frames.Take(double(i) / seq.plan.fps);
        EXPECT_EQ(f->index, int64_t(i));
        std::map<int, MarkerDetection> byId;
        for (const auto& d : tracker.Process(f->gray.data(), f->width, f->height)) byId[d.id] = d;
        for (const MarkerTruth& t : seq.truth[i].markers) {
            if (!t.inPicture || t.occluded || t.sidePixels < 40) continue;
            ++s.expected;
            auto it = byId.find(t.id);
            if (it == byId.end()) continue;
            ++s.found;
            s.rotationDegrees.push_back(RotationErrorDegrees(it->second, t));
            const cv::Vec3d tr(it->second.translation[0], it->second.translation[1], it->second.translation[2]);
            s.worstTranslationShare = std::max(s.worstTranslationShare, cv::norm(tr - t.translation) / cv::norm(t.translation));
        }
    }
    return s;
}

// Near (markers of 75 to 130 px) and far (40 to 65 px): every marker of at
// least 40 px wholly in view found in 99 % of frames, its rotation within a
// degree in every frame and its position within 1 % of its distance.
TEST(MarkerTracker, FindsMarkersAndTheirPosesOnTheSyntheticSequence) {
    const struct {
        const char* what;
        double distance;
        int minExpected;
    } cases[] = {{"near", 0.6, 80}, {"far", 1.2, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchDir dir;
        SequencePlan plan;
        plan.width = 640;
        plan.height = 360;
        plan.frames = 60;
        plan.focal = 600;
        plan.distance = c.distance;
        plan.markers = {{0, 0.1, -0.09, 0}, {5, 0.1, 0.09, 0}};
        Sequence seq;
        ASSERT_FALSE(Write(plan, dir.path(), "markers", seq));
        const auto calibration = trekora::CameraCalibration::Load(seq.calibration);
        MarkerTracker tracker(calibration, {0.1, 30, 0.75});
        Scores s = Track(seq, tracker);
        ASSERT_GT(s.expected, c.minExpected);
        EXPECT_GE(s.found, int(std::ceil(0.99 * s.expected))) << s.found << " of " << s.expected;
        EXPECT_LE(s.worstTranslationShare, 0.01);
        EXPECT_LE(s.RotationQuantile(1.0), 1.0);
        std::printf("markers %s: %d of %d found; rotation error median %.2f, 90th percentile %.2f, worst %.2f "
                    "degrees; translation error worst %.2f %% of distance\n",
                    c.what, s.found, s.expected, s.RotationQuantile(0.5), s.RotationQuantile(0.9),
                    s.RotationQuantile(1.0), 100 * s.worstTranslationShare);
        // Steady state: the whole frame is searched at the start, after the
        // occluder and at the periodic searches, not at every frame; most
        // markers are followed by their edges alone.
        EXPECT_LE(tracker.fullSearches(), 20) << "of " << tracker.frames();
        EXPECT_GE(tracker.edgeTracked(), s.found * 7 / 10);
    }
}

TEST(MarkerTracker, ALostMarkerIsSearchedForInTheWholeFrame) {
    SequencePlan plan;
    plan.width = 320;
    plan.height = 180;
    plan.focal = 300;
    plan.noiseSigma = 0;
    plan.occluder = false;
    plan.markers = {{9, 0.1, 0, 0}};
    trekora::CameraCalibration calibration;
    calibration.width = 320;
    calibration.height = 180;
    calibration.fx = calibration.fy = 300;
    calibration.cx = 160;
    calibration.cy = 90;
    MarkerTracker tracker(calibration, {0.1, 1000, 0.75});
    const cv::Mat seen = DrawFrame(plan, TruthAt(plan, 0));
    const cv::Mat blank(180, 320, CV_8U, cv::Scalar(128));
    const struct {
        const cv::Mat* frame;
        size_t markers;
        int64_t fullSearches;
    } steps[] = {
        {&seen, 1, 1},   // nothing known yet: the whole frame
        {&seen, 1, 1},   // found where it was
        {&blank, 0, 2},  // lost there: the whole frame, which has none
        {&blank, 0, 3},  // still lost: the whole frame again
        {&seen, 1, 4},   // back, found by the whole-frame search
        {&seen, 1, 4},   // and tracked where it is
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const auto& found = tracker.Process(steps[i].frame->data, 320, 180);
        ASSERT_EQ(found.size(), steps[i].markers);
        if (!found.empty()) {
            EXPECT_EQ(found[0].id, 9);
        }
        EXPECT_EQ(tracker.fullSearches(), steps[i].fullSearches);
    }
}

}  // namespace
