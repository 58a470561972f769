#pragma once
// The placement experiences' touch gestures. One finger: a drag or a finger
// held still, reported by two static queries. Two fingers: a twist turns
// AugmentationObject about its up axis (three degrees the other way for each
// degree the fingers turn) and, with EnablePinchScaling, a pinch scales it
// within [SCALE_RANGE_MIN, SCALE_RANGE_MAX]. Both are worked out from the
// values cached when the two-finger gesture began. Six fingers switch pinch
// scaling on, five switch it off.
//
// The last touch count (sLastTouchCount) is one value for all handlers; it
// lives in AppStatics, so it is per engine and each scene starts from 0.

#include "zelto/Component.h"
#include "zelto/Engine.h"
#include "zelto/Input.h"
#include "zelto/Math.h"
#include "zelto/Object.h"
#include "zelto/Transform.h"

class TouchHandler : public zelto::SwitchableComponent {
public:
    static constexpr float SCALE_RANGE_MIN = 0.1f;
    static constexpr float SCALE_RANGE_MAX = 2.0f;

    zelto::Ref<zelto::Transform> AugmentationObject;
    bool EnablePinchScaling = false;

    // One finger down after a moment without touches, moving (still).
    static bool sIsSingleFingerDragging(zelto::Engine& engine);
    static bool sIsSingleFingerStationary(zelto::Engine& engine);
    static int sLastTouchCount(zelto::Engine& engine);

    void EnableRotation() { mEnableRotation = true; }
    void DisableRotation() { mEnableRotation = false; }
    bool rotationEnabled() const { return mEnableRotation; }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    // Also records the touch count when it is 0 or 2 or more.
    static bool IsSingleFingerDown(zelto::Engine& engine);
    static void GetTouchAngleAndDistance(const zelto::Touch& firstTouch, const zelto::Touch& secondTouch,
                                         float& touchAngle, float& touchDistance);
    void CacheAugmentation();

    bool mEnableRotation = false;
    bool mIsFirstFrameWithTwoTouches = false;
    float mCachedTouchAngle = 0;
    float mCachedTouchDistance = 0;
    float mCachedAugmentationScale = 0;
    zelto::Vector3 mCachedAugmentationRotation = zelto::Vector3::zero();
};
