// The live frame source on the shipped clip (assets/video/korvamo-demo.mkv:
// 160 x 120, 60 frames a second, 300 frames): which frame each step takes,
// what is dropped, the grey pictures themselves, and the engine's live
// source with its calibration.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "support/ScratchDir.h"
#include "trekora/live/FrameSource.h"
#include "trekora/live/LiveSource.h"
#include "zelto/render/Texture.h"
#include "zelto/video/VideoDecoder.h"

namespace {

namespace fs = std::filesystem;
using trekora::LiveFrame;
using trekora::VideoFrameSource;

const fs::path SOURCE = KORVAMO_SOURCE_DIR;
// Built from SOURCE, so it must stay below it: constants in one file are initialised in the order
// they are written.
const fs::path CLIP = SOURCE / "assets/video/korvamo-demo.mkv";
constexpr int64_t kFrames = 300;

// The second option makes Take wait for the worker to decode the frame that is due. Without it the
// frames seen would depend on the machine's speed and exact indices couldn't be expected.
VideoFrameSource::Options Waiting(int ring = 4) { return {ring, true}; }

struct StepCase {
    const char* what;
    double stepsPerSecond;
    int ring;
    int64_t expectedStride;  // frames between two taken ones
};

// Steps through the whole clip at a rate: every frame due is taken, those
// in between are dropped, and the counts add up to the clip.
TEST(VideoFrameSource, TakesTheFrameDueAtEachStep) {
    // The stride is the clip's 60 frames a second divided by the step rate, so 60 / 20 gives 3. In
    // the last case a step moves 7 frames on with a ring of 3, so frames must be dropped while the
    // worker is still filling the ring.
    const StepCase cases[] = {
        {"the clip's rate", 60, 4, 1},
        {"a third of it", 20, 4, 3},
        {"a seventh, smallest ring", 60.0 / 7, 3, 7},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        VideoFrameSource source;
        ASSERT_FALSE(source.Open(CLIP, Waiting(c.ring)));
        int64_t expected = 0;
        int steps = 0;
        while (!source.ended()) {
            const LiveFrame* f = source.Take(steps / c.stepsPerSecond);
            ASSERT_NE(f, nullptr);
            // The last step may aim past the end and then gets the final frame. With stride 7,
            // step 42 takes frame 294 and step 43 would want 301, so it takes 299.
            const int64_t due = std::min<int64_t>(expected, kFrames - 1);
            ASSERT_EQ(f->index, due) << "step " << steps;
            ASSERT_EQ(f->width, 160);
            ASSERT_EQ(f->height, 120);
            expected += c.expectedStride;
            ++steps;
            // Stops the test if ended() never becomes true; the slowest case to finish needs 300
            // steps.
            ASSERT_LT(steps, 1000);
        }
        // Counts frame 0, the full strides after it and one more for a clamped last step. Stride 3
        // gives 299 / 3 = 99, plus 1, plus 1 for the remainder 2: 101 taken and 199 dropped.
        EXPECT_EQ(source.taken(), (kFrames - 1) / c.expectedStride + 1 + ((kFrames - 1) % c.expectedStride ? 1 : 0));
        EXPECT_EQ(source.taken() + source.dropped(), kFrames);
        EXPECT_EQ(source.error(), "");
    }
}

TEST(VideoFrameSource, AStepFasterThanTheClipHoldsTheFrame) {
    VideoFrameSource source;
    ASSERT_FALSE(source.Open(CLIP, Waiting()));
    std::vector<int64_t> indices;
    std::vector<bool> fresh;
    for (int step = 0; step < 6; ++step) {
        indices.push_back(source.Take(step / 120.0)->index);
        // fresh() describes the latest Take, so it is read before the next one. At 120 steps a
        // second, step 1 falls half a frame in and gets frame 0 again, marked as not fresh and not
        // counted as taken.
        fresh.push_back(source.fresh());
    }
    EXPECT_EQ(indices, (std::vector<int64_t>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(fresh, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(source.taken(), 3);
    EXPECT_EQ(source.dropped(), 0);
}

// The grey picture is the decoder's own, top row first.
TEST(VideoFrameSource, FramesAreTheClipsPicturesInGrey) {
    zelto::VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(CLIP));
    zelto::PixelTexture picture(1, 1, false);
    // Counting from 0 to 40 decodes 41 pictures, each over the last, which leaves frame 40 in the
    // texture to match the Take at 40 / 60 s.
    for (int i = 0; i <= 40; ++i) ASSERT_TRUE(decoder.DecodeNext(&picture));

    VideoFrameSource source;
    ASSERT_FALSE(source.Open(CLIP, Waiting()));
    const LiveFrame* f = source.Take(40 / 60.0);
    ASSERT_EQ(f->index, 40);
    ASSERT_EQ(f->gray.size(), size_t(160 * 120));
    int worst = 0;
    // A grid of every seventh row and fifth column keeps the check short; it still reaches both
    // the top row and the bottom row, 119, so a flipped picture would be noticed.
    for (int y = 0; y < 120; y += 7)
        for (int x = 0; x < 160; x += 5) {
            const zelto::ColorBytes p = picture.PixelAt(x, 119 - y);  // textures count rows from the bottom
            const double grey = 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
            worst = std::max(worst, int(std::lround(std::fabs(grey - f->gray[size_t(y) * 160 + size_t(x)]))));
        }
    // One grey level of difference is allowed, because this grey is worked out from colours
    // already rounded to bytes.
    EXPECT_LE(worst, 1);
}

TEST(VideoFrameSource, WithoutWaitingNeverGivesAFrameNotYetDue) {
    VideoFrameSource source;
    ASSERT_FALSE(source.Open(CLIP, {4, false}));
    for (int i = 0; i < 50; ++i) {
        const LiveFrame* f = source.Take(0.0);
        // Null is a valid answer here: without waiting, the worker may not have decoded frame 0
        // yet. Once it has, repeated calls at time 0 must stay on that frame and count it once.
        if (f) {
            EXPECT_EQ(f->index, 0);
        }
    }
    EXPECT_LE(source.taken(), 1);
    EXPECT_EQ(source.dropped(), 0);
}

// Closing (or destroying) while the worker waits for a free slot, or
// decodes, joins it; the source can be opened again.
TEST(VideoFrameSource, ClosesWhileTheWorkerRuns) {
    VideoFrameSource source;
    for (int round = 0; round < 3; ++round) {
        // The clip is far longer than the ring of 3, so the worker still has frames to deliver
        // when Close is called. Each round starts again at frame 0, which is why Take at round /
        // 60 s gives the frame numbered round.
        ASSERT_FALSE(source.Open(CLIP, Waiting(3)));
        ASSERT_EQ(source.Take(round / 60.0)->index, round);
        source.Close();
        EXPECT_FALSE(source.isOpen());
    }
    auto other = std::make_unique<VideoFrameSource>();
    ASSERT_FALSE(other->Open(CLIP, Waiting()));
    // Destroys an open source without calling Close, so the destructor has to stop and join the
    // worker by itself.
    other.reset();
}

TEST(VideoFrameSource, RefusesFilesItCannotRead) {
    testsupport::ScratchDir dir;
    const struct {
        fs::path file;
        std::string ending;
    } cases[] = {
        {dir / "none.mkv", ": cannot read the video: no such file"},
        {dir.path(), ": cannot read the video: it is a directory, not a file"},
        {SOURCE / "tests/data/video/corrupt.mkv", ": cannot open the video"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        VideoFrameSource source;
        const auto error = source.Open(c.file, Waiting());
        // Must stay fatal, since the checks below dereference the error.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->rfind(c.file.string(), 0), 0u) << *error;
        EXPECT_NE(error->find(c.ending), std::string::npos) << *error;
        EXPECT_FALSE(source.isOpen());
    }
}

class LiveSourceTest : public testsupport::EngineTest {
protected:
    testsupport::ScratchDir dir;
    // The principal point (80, 60) lies inside both sizes used below, so the file itself is valid
    // and a refusal can come from the size comparison alone. Each call writes camera.json again.
    fs::path Calibration(int w, int h) {
        return dir.Write("camera.json", "{\"imageSize\": [" + std::to_string(w) + ", " + std::to_string(h) +
                                            "], \"focalLength\": [150, 150], \"principalPoint\": [80, 60]}");
    }
};

TEST_F(LiveSourceTest, StepsTakeTheFramesOfGameTime) {
    ASSERT_FALSE(trekora::StartLive(engine, {CLIP, Calibration(160, 120)}));
    trekora::LiveSource* live = trekora::LiveSource::Find(engine);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->calibration().fx, 150);
    Frames(1, 1.0f / 30.0f);
    ASSERT_NE(live->frame(), nullptr);
    // The first index is kept instead of assumed, so the check below measures how far the steps
    // move and not where playback starts.
    const int64_t first = live->frame()->index;
    Frames(10, 1.0f / 30.0f);  // two clip frames a step: one taken, one dropped
    EXPECT_EQ(live->frame()->index, first + 20);
    // Ten steps of two clip frames move 20 frames and drop one each. A total of 10 also shows that
    // the first step dropped nothing.
    EXPECT_EQ(live->frames().dropped(), 10);
}

TEST_F(LiveSourceTest, RefusesWhatDoesNotFit) {
    const auto mismatch = trekora::StartLive(engine, {CLIP, Calibration(1280, 720)});
    ASSERT_TRUE(mismatch);
    EXPECT_NE(mismatch->find("the camera calibration is for pictures of 1280 x 720, the frames are 160 x 120"),
              std::string::npos)
        << *mismatch;
    const auto missing = trekora::StartLive(engine, {CLIP, dir / "none.json"});
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->find("cannot read the camera calibration: no such file"), std::string::npos) << *missing;
    // Neither failed start may leave a live source in the engine, whether the calibration didn't
    // fit the clip or couldn't be read.
    EXPECT_EQ(trekora::LiveSource::Find(engine), nullptr);
}

}  // namespace
