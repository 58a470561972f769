#pragma once
// A sensor label that faces the camera: an icon from afar; between
// OpeningStarted and OpeningFinished its edge pieces slide apart as the
// collapsed mask widens; nearer, the mask rolls out over ROLL_TIME and the
// content fades in over a second.

#include "zelto/Component.h"
#include "zelto/Math.h"
#include "zelto/Object.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/RectTransform.h"

class ModularBillBoard : public zelto::Component {
public:
    enum class BillBoardState { OPENED = 0, CLOSED = 1, OPENING = 2 };
    static constexpr float ROLL_TIME = 0.25f;

    zelto::Ref<zelto::Transform> ArCamera;
    zelto::Ref<zelto::SceneObject> LandmarkIcon;
    zelto::Ref<zelto::SceneObject> LandmarkLeft;
    zelto::Ref<zelto::SceneObject> LandmarkRight;
    zelto::Ref<zelto::RectTransform> Mask;
    zelto::Ref<zelto::CanvasGroup> ContentCanvasGroup;
    zelto::Ref<zelto::SceneObject> Content;
    float OpeningStarted = 2.5f;
    float OpeningFinished = 1.5f;

    void OnCreate() override;
    void OnUpdate() override;

    // --- read by tests ---
    BillBoardState state() const { return mState; }
    bool hasBackgroundRolledOut() const { return mHasBackgroundRolledOut; }

private:
    bool Configured();
    void CalculateDerivedValues();
    void CalculateMaskSize();
    void CalculateLandmarkPosition();
    void Opening(float d);
    void FullyOpen();
    void RollOut();
    void FadeContent();
    void SwitchTo(BillBoardState state);
    static void SetActive(const zelto::Ref<zelto::SceneObject>& go, bool active) {
        if (auto* o = go.get()) o->SetActive(active);
    }

    BillBoardState mState = BillBoardState::CLOSED;
    float mCurrentRollOutTime = 0;
    bool mHasBackgroundRolledOut = false;
    float mMinPositionY = -2.5f;
    float mMaxPositionY = 0;
    float mMinSizeY = 56;
    float mMaxSizeY = 0;
    float mAlpha = -1;
    float mOpeningDistance = 1;
    zelto::Vector3 mLandmarkLStart, mLandmarkLEnd, mLandmarkRStart, mLandmarkREnd;
    zelto::Vector2 mMaskStartSize, mMaskEndSize;
    bool mConfigured = false;
};
