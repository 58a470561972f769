// The generator's image targets: the plan of the image-target experience
// (`--preset image-targets`) shows the Astronaut print coming into view,
// crossing the picture and leaving it, and the tracker finds it, follows it
// and loses it where the ground truth says; and the truth's visible share
// is what the drawn frame shows.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "sequence/SyntheticSequence.h"
#include "sequence/TargetPictures.h"
#include "support/Program.h"
#include "support/ScratchDir.h"
#include "trekora/live/CameraCalibration.h"
#include "trekora/live/FrameSource.h"
#include "trekora/live/vision/ImageTargetTracker.h"

namespace {

using namespace korvamo::sequence;

TEST(ImageTargetSequence, TheExperiencePlanShowsTheAstronautComeAndGo) {
    testsupport::ScratchDir dir;
    const std::string source = KORVAMO_SOURCE_DIR;
    ASSERT_EQ(testsupport::RunExecutable(KORVAMO_SEQUENCE_MAKER,
                                         {"--preset", "image-targets", "--targets-dir", source + "/assets/targets",
                                          "--out", dir.path().string(), "--name", "astronaut"},
                                         dir.path()),
              0);
    const auto calibration = trekora::CameraCalibration::Load(dir.path() / "astronaut.calibration.json");
    EXPECT_EQ(calibration.width, 1280);
    trekora::ImageTargetTracker tracker(
        calibration, trekora::ImageTargetDatabase::Load(source + "/assets/targets/mission.targets"));
    trekora::VideoFrameSource frames;
    ASSERT_FALSE(frames.Open(dir.path() / "astronaut.avi", {4, true}));
    ASSERT_EQ(frames.facts().frames, 150);
    // The truth, line by line: the Astronaut's visible share.
    std::FILE* truth = std::fopen((dir.path() / "astronaut.truth.jsonl").c_str(), "r");
    ASSERT_NE(truth, nullptr);
    std::vector<double> visible;
    char line[1 << 16];
    while (std::fgets(line, sizeof line, truth)) {
        const char* at = std::strstr(line, "\"visibleFraction\":");
        ASSERT_NE(at, nullptr);
        visible.push_back(std::atof(at + std::strlen("\"visibleFraction\":")));
    }
    std::fclose(truth);
    ASSERT_EQ(visible.size(), 150u);
    int expected = 0, found = 0, gone = 0, foundWhileGone = 0, first = -1, last = -1;
    for (int i = 0; i < 150; ++i) {
        const trekora::LiveFrame* f = frames.Take(i / 30.0);
        ASSERT_EQ(f->index, i);
        const auto& astronaut = tracker.Process(f->gray.data(), f->width, f->height)[0];
        ASSERT_EQ(astronaut.name, "Astronaut");
        const bool posed = astronaut.status.Status != trekora::Status::NO_POSE;
        if (posed && first < 0) first = i;
        if (posed) last = i;
        if (visible[size_t(i)] >= 0.3) {
            ++expected;
            found += posed;
        }
        if (visible[size_t(i)] == 0) {
            ++gone;
            foundWhileGone += posed;
        }
    }
    std::printf("astronaut: found first in frame %d, last in frame %d; %d of %d frames at least 30 %% visible\n", first,
                last, found, expected);
    EXPECT_GT(gone, 20) << "out of view at both ends";
    EXPECT_GT(expected, 60);
    EXPECT_GE(found, int(0.95 * expected));
    EXPECT_EQ(foundWhileGone, 0);
}

// The truth's visible share against the drawn picture: a white print, the
// share of its outline's area that is drawn white (not off the picture, not under the bar).
TEST(ImageTargetSequence, TheVisibleShareIsWhatThePictureShows) {
    SequencePlan plan;
    plan.width = 320;
    plan.height = 180;
    plan.frames = 30;
    plan.focal = 300;
    plan.noiseSigma = 0;
    plan.blurPixels = 0;
    plan.lightingSwing = 0;
    plan.panFrom = -0.5;
    plan.panTo = 0.5;
    plan.markers.clear();
    ImageTargetPlan print;
    print.name = "White";
    print.picture = cv::Mat(34, 49, CV_8U, cv::Scalar(255));
    plan.targets = {print};
    for (int i : {3, 10, 15, 20, 27}) {
        SCOPED_TRACE(i);
        const FrameTruth t = TruthAt(plan, i);
        // Only the white print is that bright (the background stays below 240, the bar is grey).
        const cv::Mat frame = DrawFrame(plan, t);
        std::vector<cv::Point> outline;
        for (const auto& c : t.targets[0].corners) outline.emplace_back(cvRound(c.x * 16), cvRound(c.y * 16));
        cv::Mat inside(frame.size(), CV_8U, cv::Scalar(0));
        cv::fillConvexPoly(inside, outline, cv::Scalar(255), cv::LINE_8, 4);
        std::vector<cv::Point2f> corners;
        for (const auto& c : t.targets[0].corners) corners.emplace_back(float(c.x), float(c.y));
        const double area = cv::contourArea(corners);
        const double white = cv::countNonZero((frame > 250) & inside);
        // Within two pixels along the outline: a warp blends the pixels its edge crosses.
        EXPECT_NEAR(t.targets[0].visibleFraction, white / area, 2 * cv::arcLength(corners, true) / area + 0.01);
        EXPECT_EQ(t.targets[0].inView, t.targets[0].visibleFraction > 0);
    }
}

}  // namespace
