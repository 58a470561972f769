/*
 * Drives a tap handler with simulated touches at fixed frame times and records the frames in which
 * its events fire. Lift makes one touch and returns its lift frame, from which the expected event
 * frames are counted. The limit under test is half a second: a second lift at exactly 0.5 s still
 * makes a double tap, and a single is confirmed once more time than that has passed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/TapHandler.h"
#include "support/EngineTest.h"
#include "zelto/SceneObject.h"
#include "zelto/Input.h"

using namespace zelto;

namespace {

class CountingTapHandler : public TapHandler {
public:
    int singleTaps = 0;

protected:
    void OnSingleTap() override { ++singleTaps; }
};

class TapHandlerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        handler = engine.CreateSceneObject("Taps")->Attach<CountingTapHandler>();
        // Both listeners store the frame number rather than a count, so a test can check when an
        // event fired as well as how often.
        handler->SingleTapConfirmedEvent.AddListener([this] { confirmed.push_back(engine.frame()); });
        handler->DoubleTapEvent.AddListener([this] { doubles.push_back(engine.frame()); });
        Frames(1);
    }
    // A finger lifts in the frame after Tap's press frame; returns that frame.
    int64_t Lift(float dt) {
        Input::Of(engine).Tap({100, 100});
        Frames(2, dt);
        return engine.frame();
    }

    CountingTapHandler* handler = nullptr;
    std::vector<int64_t> confirmed, doubles;
};

struct TwoTaps {
    const char* name;
    float dt;
    // Must be at least 2, because Lift itself uses up the last two frames before the second lift.
    int framesBetween;  // frames from the first lift to the second
    int doubles;
    int singles;
};

void PrintTo(const TwoTaps& c, std::ostream* os) { *os << c.name; }

class TwoTapsTest : public TapHandlerTest, public ::testing::WithParamInterface<TwoTaps> {};

TEST_P(TwoTapsTest, ClassifiesByTheFrameTimesBetweenLifts) {
    const TwoTaps& c = GetParam();
    Lift(c.dt);
    EXPECT_EQ(handler->singleTaps, 1) << "the first lift is a single tap at once";
    // With 7 frames between lifts, 5 pass here and 2 inside Lift, so the second lift comes 0.7 s
    // after the first at 0.1 s a frame.
    Frames(c.framesBetween - 2, c.dt);
    Lift(c.dt);
    // At least two seconds pass, so a single still waiting for its delay is confirmed before the
    // counts are compared.
    Frames(20, c.dt);
    EXPECT_EQ(doubles.size(), size_t(c.doubles));
    EXPECT_EQ(confirmed.size(), size_t(c.singles));
}

INSTANTIATE_TEST_SUITE_P(
    TapHandler, TwoTapsTest,
    ::testing::Values(TwoTaps{"ThreeTenthsApart", 0.1f, 3, 1, 0},   //
                      TwoTaps{"SevenTenthsApart", 0.1f, 7, 0, 2},   //
                      TwoTaps{"ExactlyHalfASecond", 0.125f, 4, 1, 0},
                      // The second lift falls in the frame that confirms the first.
                      TwoTaps{"LiftInTheConfirmingFrame", 0.125f, 5, 0, 2}),
    [](const auto& info) { return info.param.name; });

TEST_F(TapHandlerTest, DoubleIsReportedTheFrameAfterTheSecondLiftAndSingleWhenHalfASecondIsPassed) {
    Lift(0.1f);
    Frames(1, 0.1f);
    const int64_t second = Lift(0.1f);
    Frames(1, 0.1f);
    ASSERT_EQ(doubles, (std::vector<int64_t>{second + 1}));

    // This lift comes only 0.35 s after the second one (0.1 + 2 * 0.125), yet it must count as a
    // new first tap: a reported double uses up both of its lifts.
    const int64_t lift = Lift(0.125f);
    Frames(10, 0.125f);
    // Four frames make exactly 0.5 s, which is not yet more than the delay.
    EXPECT_EQ(confirmed, (std::vector<int64_t>{lift + 5}));
}

}  // namespace
