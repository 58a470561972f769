/*
 * Each frame's finger count is turned into single-finger queries or a two-finger twist and pinch.
 * OnUpdate branches on the count: below two it refreshes the cached pose, and at two it rebuilds
 * the object's pose from that cache and from the gesture's first angle and distance, so rounding
 * does not pile up from frame to frame. The static queries share the stored touch count, which
 * OnUpdate does not touch: it moves on when a query is called.
 */
#include "experiences/placement/TouchHandler.h"

#include <algorithm>
#include <cmath>

#include "framework/AppStatics.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(TouchHandler, "TouchHandler") {
    t.Field("AugmentationObject", &TouchHandler::AugmentationObject);
    t.Field("EnablePinchScaling", &TouchHandler::EnablePinchScaling);
    t.Operation("EnableRotation", &TouchHandler::EnableRotation);
    t.Operation("DisableRotation", &TouchHandler::DisableRotation);
}

bool TouchHandler::IsSingleFingerDown(zelto::Engine& engine) {
    const zelto::Input& input = zelto::Input::Of(engine);
    int& lastTouchCount = AppStatics::Of(engine).lastTouchCount;
    const int count = input.fingerCount();
    // A count of 1 leaves the stored value alone, so it tells how the touch came about. After 0,
    // 1, 1 it is still 0 and the finger counts as single; after 2, 1 it is still 2, and the finger
    // left over from a pinch is refused until a call sees no touches.
    if (count == 0 || count >= 2) lastTouchCount = count;
    if (count != 1) return false;
    return input.TouchAt(0).finger == 0 && lastTouchCount == 0;
}

bool TouchHandler::sIsSingleFingerDragging(zelto::Engine& engine) {
    return IsSingleFingerDown(engine) && zelto::Input::Of(engine).TouchAt(0).phase == zelto::FingerPhase::Moving;
}

bool TouchHandler::sIsSingleFingerStationary(zelto::Engine& engine) {
    return IsSingleFingerDown(engine) && zelto::Input::Of(engine).TouchAt(0).phase == zelto::FingerPhase::Resting;
}

int TouchHandler::sLastTouchCount(zelto::Engine& engine) { return AppStatics::Of(engine).lastTouchCount; }

void TouchHandler::GetTouchAngleAndDistance(const zelto::Touch& firstTouch, const zelto::Touch& secondTouch,
                                            float& touchAngle, float& touchDistance) {
    touchDistance = zelto::Vector2::Distance(firstTouch.position, secondTouch.position);
    const zelto::Vector2 d = firstTouch.position - secondTouch.position;
    // Degrees from -180 to 180. Crossing the end of that range makes the angle jump by 360, which
    // the factor -3 in OnUpdate turns into 1080, three whole turns, so the object does not jump.
    touchAngle = std::atan2(d.y, d.x) * 57.29578f;
}

void TouchHandler::OnCreate() { AppStatics::Of(engine()).lastTouchCount = 0; }

void TouchHandler::OnStart() {
    CacheAugmentation();
    // The first two-finger frame of the scene begins a gesture.
    mIsFirstFrameWithTwoTouches = true;
}

void TouchHandler::CacheAugmentation() {
    if (zelto::Transform* object = AugmentationObject.get()) {
        mCachedAugmentationScale = object->localScale.x;
        mCachedAugmentationRotation = object->localEulerAngles();
    }
}

void TouchHandler::OnUpdate() {
    const zelto::Input& input = zelto::Input::Of(engine());
    const int count = input.fingerCount();
    zelto::Transform* object = AugmentationObject.get();
    if (count == 2) {
        float angle = 0, distance = 0;
        GetTouchAngleAndDistance(input.TouchAt(0), input.TouchAt(1), angle, distance);
        if (mIsFirstFrameWithTwoTouches) {
            mIsFirstFrameWithTwoTouches = false;
            mCachedTouchAngle = angle;
            mCachedTouchDistance = distance;
        }
        // Two fingers that began on one pixel give no scale until they part: a
        // start distance of 0 would divide by zero. The first distance above 0 becomes the base.
        if (!(mCachedTouchDistance > 0) && distance > 0) mCachedTouchDistance = distance;
        if (object && mEnableRotation) {
            // With a cached y of 40 and fingers turned by 10 degrees, y becomes 40 + 10 * -3 = 10.
            object->SetLocalEulerAngles({mCachedAugmentationRotation.x,
                                         mCachedAugmentationRotation.y + (angle - mCachedTouchAngle) * -3.0f,
                                         mCachedAugmentationRotation.z});
            if (EnablePinchScaling && mCachedTouchDistance > 0) {
                // A cached scale of 0.5 with the distance going from 200 to 300 gives 0.75; a
                // result of 3 is held at 2.
                const float scale = std::clamp(mCachedAugmentationScale * distance / mCachedTouchDistance,
                                               SCALE_RANGE_MIN, SCALE_RANGE_MAX);
                object->localScale = {scale, scale, scale};
            }
        }
    } else if (count < 2) {
        // With three or four fingers nothing is refreshed, so going from two to three and back to
        // two continues the old gesture.
        CacheAugmentation();
        mIsFirstFrameWithTwoTouches = true;
    } else if (count == 6) {
        EnablePinchScaling = true;
    } else if (count == 5) {
        EnablePinchScaling = false;
    }
}
