// The synthetic sequence generator: its files open through the live frame
// source and the calibration reader, and its ground truth is what a marker
// detector and a pose solver see in its pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>
#include <opencv2/aruco.hpp>
#include <opencv2/calib3d.hpp>

#include "sequence/SyntheticSequence.h"
#include "support/ScratchDir.h"
#include "trekora/live/CameraCalibration.h"
#include "trekora/live/FrameSource.h"

namespace {

using namespace korvamo::sequence;

SequencePlan Small() {
    SequencePlan s;
    s.width = 320;
    s.height = 180;
    s.frames = 12;
    s.focal = 300;
    s.markers = {{3, 0.1, -0.08, 0}, {7, 0.1, 0.08, 0}};
    return s;
}

// Detected corners of each marker ID in a grey picture.
std::map<int, std::vector<cv::Point2f>> Detect(const cv::Mat& grey) {
    auto dictionary = cv::aruco::getPredefinedDictionary(cv::aruco::PREDEFINED_DICTIONARY_NAME(kMarkerDictionary));
    auto parameters = cv::aruco::DetectorParameters::create();
    parameters->cornerRefinementMethod = cv::aruco::CORNER_REFINE_SUBPIX;
    std::vector<int> ids;
    std::vector<std::vector<cv::Point2f>> corners;
    cv::aruco::detectMarkers(grey, dictionary, corners, ids, parameters);
    std::map<int, std::vector<cv::Point2f>> out;
    for (size_t i = 0; i < ids.size(); ++i) out[ids[i]] = corners[i];
    return out;
}

double WorstCornerError(const MarkerTruth& truth, const std::vector<cv::Point2f>& found) {
    double worst = 0;
    for (size_t i = 0; i < 4; ++i) worst = std::max(worst, cv::norm(cv::Point2d(found[i]) - truth.corners[i]));
    return worst;
}

TEST(SyntheticSequence, WritesAVideoACalibrationAndTheTruth) {
    testsupport::ScratchDir dir;
    Sequence seq;
    ASSERT_FALSE(Write(Small(), dir.path(), "small", seq));
    const auto calibration = trekora::CameraCalibration::Load(seq.calibration);
    EXPECT_EQ(calibration.width, 320);
    EXPECT_EQ(calibration.height, 180);
    EXPECT_EQ(calibration.fx, 300);
    EXPECT_EQ(calibration.cx, 160);

    trekora::VideoFrameSource frames;
    ASSERT_FALSE(frames.Open(seq.video, {4, true}));
    EXPECT_EQ(frames.facts().frames, 12);
    EXPECT_EQ(frames.facts().frameRate, 30);
    EXPECT_EQ(frames.facts().width, 320);

    std::ifstream in(seq.groundTruth);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        const auto entry = nlohmann::json::parse(line);
        EXPECT_EQ(entry["frame"], lines);
        EXPECT_EQ(entry["markers"].size(), 2u);
        EXPECT_EQ(entry["markers"][0]["id"], 3);
        ++lines;
    }
    EXPECT_EQ(lines, 12);

    // The decoded video shows the markers where the truth says, through the
    // compression: every frame's markers found within a pixel.
    for (int i = 0; i < 12; ++i) {
        const trekora::LiveFrame* f = frames.Take(i / 30.0);
        ASSERT_EQ(f->index, i);
        const cv::Mat grey(f->height, f->width, CV_8U, const_cast<uint8_t*>(f->gray.data()));
        const auto found = Detect(grey);
        for (const MarkerTruth& m : seq.truth[size_t(i)].markers) {
            if (!m.inPicture || m.occluded) continue;
            SCOPED_TRACE("frame " + std::to_string(i) + " marker " + std::to_string(m.id));
            ASSERT_EQ(found.count(m.id), 1u);
            EXPECT_LT(WorstCornerError(m, found.at(m.id)), 1.0);
        }
    }
}

// Without noise or blur the drawn corners are the truth's to a third of a
// pixel or so (markers of about 160 px: on small ones the detector's own corner
// bias, a few tenths, would hide a fault), and the truth's pose is the one a
// planar-square solver recovers from the truth's corners: the corner order
// and the pose agree.
TEST(SyntheticSequence, CornersAndPosesAgree) {
    SequencePlan s = Small();
    s.width = 1280;
    s.height = 720;
    s.focal = 1200;
    s.noiseSigma = 0;
    s.blurPixels = 0;
    s.occluder = false;
    const cv::Matx33d k(s.focal, 0, s.width / 2.0, 0, s.focal, s.height / 2.0, 0, 0, 1);
    for (int frame : {0, 5, 11}) {
        SCOPED_TRACE(frame);
        const FrameTruth truth = TruthAt(s, frame);
        const auto found = Detect(DrawFrame(s, truth));
        for (const MarkerTruth& m : truth.markers) {
            ASSERT_TRUE(m.inPicture);
            ASSERT_EQ(found.count(m.id), 1u);
            EXPECT_LT(WorstCornerError(m, found.at(m.id)), 0.3);
            const double h = 0.05;
            const std::vector<cv::Point3d> object{{-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}};
            std::vector<cv::Point2d> image(m.corners.begin(), m.corners.end());
            cv::Vec3d rvec, tvec;
            ASSERT_TRUE(cv::solvePnP(object, image, k, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE_SQUARE));
            cv::Matx33d r;
            cv::Rodrigues(rvec, r);
            EXPECT_LT(cv::norm(tvec - m.translation), 1e-6);
            EXPECT_LT(cv::norm(cv::Mat(r - m.rotation)), 1e-6);
        }
    }
}

TEST(SyntheticSequence, TheOccluderAndTheSeedAreAsSpecified) {
    SequencePlan s = Small();
    s.frames = 30;
    int occluded = 0;
    for (int i = 0; i < s.frames; ++i) {
        const FrameTruth t = TruthAt(s, i);
        for (const MarkerTruth& m : t.markers) {
            if (!m.occluded) continue;
            ++occluded;
            EXPECT_GE(i, 10);  // only in the middle third
            EXPECT_LE(i, 19);
        }
    }
    EXPECT_GT(occluded, 0);
    const FrameTruth t = TruthAt(s, 3);
    const cv::Mat a = DrawFrame(s, t), b = DrawFrame(s, t);
    EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0) << "the same plan draws the same picture";
    s.seed = 2;
    EXPECT_GT(cv::norm(a, DrawFrame(s, t), cv::NORM_INF), 0) << "another seed, another picture";
}

}  // namespace
