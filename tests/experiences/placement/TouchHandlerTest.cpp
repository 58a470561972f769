// Touch gestures: one-finger drags and rests, two-finger twists and pinches
// worked out from the gesture's start, and the five and six finger switch.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "experiences/placement/TouchHandler.h"
#include "framework/AppStatics.h"
#include "support/AppTest.h"
#include "zelto/Input.h"
#include "zelto/SceneObject.h"

using zelto::FingerPhase;
using zelto::Touch;
using zelto::Vector2;

namespace {

// Synthetic touches go into the engine's input and one 0.1 s frame is stepped for each set, so a
// gesture is a series of Fingers calls closed by Lift. The handler moves a separate object through
// its transform, and the tests read that object's scale and yaw, or ask the handler's static
// queries about an engine. Gestures are measured against a base kept from their start, so a test
// that sets the scale back by hand needs a frame without touches before the next pinch. The
// per-engine statics are reset before and after each test.
class TouchHandlerTest : public testsupport::AppTest {
protected:
    TouchHandlerTest() {
        AppStatics::Of(engine).Reset();
        object = engine.CreateSceneObject("Chair");
        object->transform().localScale = {0.5f, 0.5f, 0.5f};
        handler = engine.CreateSceneObject("Touch")->Attach<TouchHandler>();
        handler->AugmentationObject = &object->transform();
        // A frame without touches lets the handler take the 0.5 scale as its base before the first
        // gesture.
        engine.Step(DT);
    }
    ~TouchHandlerTest() override { AppStatics::Of(engine).Reset(); }

    // Fingers at these points this frame; the first frame they are down.
    void Fingers(std::vector<Vector2> points, FingerPhase phase = FingerPhase::Moving) {
        std::vector<Touch> touches;
        // The index serves as finger id, so the first point is finger 0, the id that the
        // single-finger queries ask for. The third field stays zero even for moving fingers: a
        // drag is told by its phase here.
        for (size_t i = 0; i < points.size(); ++i) touches.push_back({int(i), points[i], {}, phase});
        input().SetTouches(touches);
        engine.Step(DT);
    }
    // The first step delivers the lifted phase at the last positions. The second is a frame after
    // the lift, which lets the next Fingers call count as a new gesture.
    void Lift() {
        std::vector<Touch> touches = input().touches();
        for (auto& t : touches) t.phase = FingerPhase::Lifted;
        input().SetTouches(touches);
        engine.Step(DT);
        engine.Step(DT);
    }
    // Two fingers `distance` apart at `angle` degrees about the screen centre.
    static std::vector<Vector2> Pair(float distance, float angleDegrees) {
        // 57.29578 is degrees per radian. Each finger lies half the distance from the centre:
        // Pair(200, 0) gives x = 640 and x = 440 at y = 1200.
        const float a = angleDegrees / 57.29578f;
        const Vector2 half{std::cos(a) * distance * 0.5f, std::sin(a) * distance * 0.5f};
        return {Vector2{540, 1200} + half, Vector2{540, 1200} - half};
    }
    // Euler angles are read as 0 to 360 here, so a turn of -30 shows as 330.
    float Yaw() const { return object->transform().localEulerAngles().y; }

    static constexpr float DT = 0.1f;
    zelto::SceneObject* object = nullptr;
    TouchHandler* handler = nullptr;
};

TEST_F(TouchHandlerTest, APinchScalesFromTheStartDistanceWithinItsRange) {
    handler->EnableRotation();
    handler->EnablePinchScaling = true;
    struct Case {
        float to;
        float scale;
    };
    // From 0.5 at 200 px: twice the distance doubles it; 4x stops at 2.0; a tenth stops at 0.1.
    for (const Case& c : {Case{400, 1.0f}, Case{1600, 2.0f}, Case{20, 0.1f}, Case{300, 0.75f}}) {
        SCOPED_TRACE(c.to);
        Fingers(Pair(200, 0), FingerPhase::Down);
        // The scale is the base times the new distance over the start distance, then clamped: 0.5
        // * 1600 / 200 = 4 is held at 2.0, and 0.5 * 20 / 200 = 0.05 is raised to 0.1.
        Fingers(Pair(c.to, 0));
        EXPECT_NEAR(object->transform().localScale.x, c.scale, 1e-4f);
        EXPECT_NEAR(object->transform().localScale.z, c.scale, 1e-4f) << "uniform";
        Lift();
        // The pinch's result stays on the object after the lift, so each case must put 0.5 back,
        // or its expected scale would depend on the case before.
        object->transform().localScale = {0.5f, 0.5f, 0.5f};
        Fingers({}, FingerPhase::Lifted);  // a frame without touches takes the scale as the new base
    }
}

TEST_F(TouchHandlerTest, WithoutRotationTwoFingersNeitherTurnNorScale) {
    handler->EnablePinchScaling = true;
    Fingers(Pair(200, 0), FingerPhase::Down);
    // This pair changes both distance and angle. With rotation enabled it would double the scale
    // and turn the object by -120 degrees, so both checks below would notice.
    Fingers(Pair(400, 40));
    EXPECT_NEAR(object->transform().localScale.x, 0.5f, 1e-6f);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-3f);
}

TEST_F(TouchHandlerTest, ATwistTurnsThreeTimesTheOtherWayAndCrossingTheHalfTurnDoesNotJump) {
    handler->EnableRotation();
    Fingers(Pair(200, 0), FingerPhase::Down);
    Fingers(Pair(200, 10));
    EXPECT_NEAR(Yaw(), 330.0f, 1e-2f) << "+10 degrees of fingers: -30 about up";
    EXPECT_NEAR(object->transform().localScale.x, 0.5f, 1e-6f) << "no pinch scaling: no scale";
    Lift();
    Fingers({}, FingerPhase::Lifted);
    // From 170 to -170 degrees on screen is +20: the result differs from -60 by whole turns only.
    Fingers(Pair(200, 170), FingerPhase::Down);
    // The raw difference of the angles is -340, the short way round is +20. Times -3 these give
    // 1020 and -60, which are the same heading.
    Fingers(Pair(200, -170));
    // The yaw less 330 can be negative, and fmod keeps the sign of its argument. Adding two whole
    // turns makes it positive, so -60 comes out as 300.
    const float turned = std::fmod(Yaw() - 330.0f + 720.0f, 360.0f);
    EXPECT_NEAR(turned, 300.0f, 1e-2f);
}

TEST_F(TouchHandlerTest, TwoFingersOnOnePixelScaleNothingUntilTheyPart) {
    handler->EnableRotation();
    handler->EnablePinchScaling = true;
    // The start distance is 0 and cannot serve as a divisor, so the base has to wait for a later
    // frame.
    Fingers({{540, 1200}, {540, 1200}}, FingerPhase::Down);
    EXPECT_TRUE(std::isfinite(object->transform().localScale.x));
    EXPECT_NEAR(object->transform().localScale.x, 0.5f, 1e-6f);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-3f) << "a zero vector gives no turn";
    // 100 px becomes the base here and leaves the scale alone; the 200 px of the next frame then
    // doubles it to 1.0.
    Fingers({{540, 1200}, {640, 1200}});
    EXPECT_NEAR(object->transform().localScale.x, 0.5f, 1e-6f) << "the first distance above 0 is the base";
    Fingers({{540, 1200}, {740, 1200}});
    EXPECT_NEAR(object->transform().localScale.x, 1.0f, 1e-4f);
}

TEST_F(TouchHandlerTest, AGestureGoesOnFromItsBaseThroughThreeFingers) {
    handler->EnableRotation();
    handler->EnablePinchScaling = true;
    Fingers(Pair(200, 0), FingerPhase::Down);
    Fingers(Pair(300, 0));
    // Three fingers neither end the gesture nor move its base. Had the base been taken anew at the
    // 400 px pair, the pinch would show no growth in that frame.
    Fingers({{100, 100}, {200, 100}, {300, 100}});
    Fingers(Pair(400, 0));
    EXPECT_NEAR(object->transform().localScale.x, 1.0f, 1e-4f) << "still 400 / 200 of the first base";
}

TEST_F(TouchHandlerTest, OnlyAFingerAfterNoTouchesIsADragOrARest) {
    auto& e = engine;
    Fingers({{500, 500}}, FingerPhase::Down);
    Fingers({{520, 500}}, FingerPhase::Moving);
    EXPECT_TRUE(TouchHandler::sIsSingleFingerDragging(e));
    EXPECT_FALSE(TouchHandler::sIsSingleFingerStationary(e));
    Fingers({{520, 500}}, FingerPhase::Resting);
    EXPECT_TRUE(TouchHandler::sIsSingleFingerStationary(e));
    EXPECT_EQ(TouchHandler::sLastTouchCount(e), 0);

    // Two fingers, then one lifts: the one left is no drag until all have lifted.
    Fingers({{500, 500}, {700, 500}}, FingerPhase::Moving);
    // This check is also the query that precedes reading the count: in these tests the count is
    // read only after a query in the same frame.
    EXPECT_FALSE(TouchHandler::sIsSingleFingerDragging(e));
    EXPECT_EQ(TouchHandler::sLastTouchCount(e), 2);
    // Set directly to give the touch a movement as well. Finger id and phase are those of a drag,
    // so only the remembered count of 2 makes the answer false.
    input().SetTouches({{0, {520, 500}, {20, 0}, FingerPhase::Moving}});
    engine.Step(DT);
    EXPECT_FALSE(TouchHandler::sIsSingleFingerDragging(e));
    Lift();
    EXPECT_FALSE(TouchHandler::sIsSingleFingerDragging(e));  // no touches: the count goes back to 0
    Fingers({{500, 500}}, FingerPhase::Down);
    Fingers({{530, 500}}, FingerPhase::Moving);
    EXPECT_TRUE(TouchHandler::sIsSingleFingerDragging(e));

    // A single touch whose finger id is not 0 is neither.
    Lift();
    EXPECT_FALSE(TouchHandler::sIsSingleFingerDragging(e));
    input().SetTouches({{3, {500, 500}, {}, FingerPhase::Moving}});
    engine.Step(DT);
    EXPECT_FALSE(TouchHandler::sIsSingleFingerDragging(e));
    input().SetTouches({{3, {500, 500}, {}, FingerPhase::Resting}});
    engine.Step(DT);
    EXPECT_FALSE(TouchHandler::sIsSingleFingerStationary(e));
}

TEST_F(TouchHandlerTest, SixFingersSwitchPinchScalingOnAndFiveOffUntilTheNextSuchTouch) {
    auto points = [](int n) {
        std::vector<Vector2> p;
        for (int i = 0; i < n; ++i) p.push_back({100.0f + 150 * i, 600});
        return p;
    };
    struct Step {
        int fingers;
        bool pinch;
    };
    // The rows build on each other. Zero and three fingers keep the value six left, four and seven
    // keep the value five left; seven also shows that six means exactly six.
    for (const Step& s : {Step{6, true}, Step{0, true}, Step{3, true}, Step{5, false}, Step{4, false}, Step{7, false},
                          Step{6, true}}) {
        SCOPED_TRACE(s.fingers);
        if (s.fingers == 0) {
            Lift();
        } else {
            Fingers(points(s.fingers), FingerPhase::Down);
        }
        EXPECT_EQ(handler->EnablePinchScaling, s.pinch);
    }
}

TEST_F(TouchHandlerTest, TheLastTouchCountIsTheEnginesAndEachSceneStartsItAtZero) {
    Fingers({{500, 500}, {700, 500}});
    // The answer is dropped; the call is there so that the count is current when it is read.
    TouchHandler::sIsSingleFingerDragging(engine);
    ASSERT_EQ(TouchHandler::sLastTouchCount(engine), 2);
    zelto::Engine other;
    EXPECT_EQ(AppStatics::Of(other).lastTouchCount, 0) << "another engine has its own";
    // No frame is stepped after this, and two fingers are still down: attaching the new handler is
    // enough to put the count back to 0.
    engine.CreateSceneObject("Next")->Attach<TouchHandler>();
    EXPECT_EQ(TouchHandler::sLastTouchCount(engine), 0);
}

}  // namespace
