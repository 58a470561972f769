/*
 * Tests value tweens, which are started under an integer key and report each step to a callback.
 * The fixture advances the engine by frames of a chosen length, and the tests compare what the
 * callbacks received.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/EngineTest.h"

using namespace zelto;

namespace {

class TweenTest : public testsupport::EngineTest {};

TEST_F(TweenTest, FirstStepInsideStartThenOnePerFrameEndingOnTheTarget) {
    // Gives the current frame a delta of 0.25, which the first step taken inside StartValue then
    // uses.
    Frames(1, 0.25f);
    std::vector<float> values;
    engine.tweens().StartValue(1, 0.0f, 1.0f, 1.0f, false, [&](float v) { values.push_back(v); });
    EXPECT_EQ(values, (std::vector<float>{0.25f})) << "the first step uses this frame's delta";
    Frames(1, 0.25f);
    EXPECT_EQ(values.size(), 2u) << "one step per frame, the start frame included only once";
    // Three of these four frames report: 0.75, 1.0 and a closing 1.0. By the fourth the tween is
    // gone.
    Frames(4, 0.25f);
    EXPECT_EQ(values, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
    EXPECT_EQ(engine.tweens().size(), 0u);
}

TEST_F(TweenTest, ScaledOrRealTimeAndReplacementByKey) {
    engine.time().SetTimeScale(0.0f);
    Frames(1, 0.5f);
    float scaled = -1, unscaled = -1, replaced = -1;
    engine.tweens().StartValue(1, 0, 1, 1, false, [&](float v) { scaled = v; });
    engine.tweens().StartValue(2, 0, 1, 1, true, [&](float v) { unscaled = v; });
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(scaled, 0.0f) << "game time is stopped";
    EXPECT_FLOAT_EQ(unscaled, 1.0f);
    engine.tweens().StartValue(1, 5, 5, 1, false, [&](float v) { replaced = v; });
    EXPECT_FALSE(engine.tweens().IsKeyRunning(3));
    // A tween from 0 to 1 can't produce -1, so any late call from the replaced one would show.
    scaled = -1;
    Frames(2, 0.5f);
    EXPECT_FLOAT_EQ(scaled, -1.0f) << "the first tween of key 1 was replaced";
    EXPECT_FLOAT_EQ(replaced, 5.0f);
}

}  // namespace
