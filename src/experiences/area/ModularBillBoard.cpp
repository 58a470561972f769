/*
 * Turns the label to the camera each frame and picks one of three states by distance. SwitchTo
 * does the work of entering a state once, while Opening, RollOut and FadeContent move the pieces
 * frame by frame. OnCreate must measure the full mask and the edge pieces before anything moves,
 * and a missing reference there turns the updates off for good.
 */
#include "experiences/area/ModularBillBoard.h"

#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"

using State = ModularBillBoard::BillBoardState;
using Axis = zelto::RectTransform::Axis;

bool ModularBillBoard::Configured() {
    // Content is left out of the check because it is optional: the static SetActive helper accepts
    // an empty reference.
    if (ArCamera && LandmarkIcon && LandmarkLeft && LandmarkRight && Mask && ContentCanvasGroup) return true;
    zelto::Log::Error("ModularBillBoard on '" + sceneObject().name() +
                      "' needs ArCamera, LandmarkIcon, LandmarkLeft, LandmarkRight, Mask and ContentCanvasGroup.");
    return false;
}

void ModularBillBoard::OnCreate() {
    mConfigured = Configured();
    if (!mConfigured) return;
    LandmarkIcon->SetActive(true);
    LandmarkLeft->SetActive(false);
    LandmarkRight->SetActive(false);
    Mask->sceneObject().SetActive(false);
    SetActive(Content, false);
    CalculateDerivedValues();
}

void ModularBillBoard::CalculateDerivedValues() {
    // Divides in Opening, where it cannot be 0: if both distances were equal, each camera distance
    // would count as opened or closed, and Opening would not run.
    mOpeningDistance = OpeningStarted - OpeningFinished;
    // The mask is collapsed before the landmark step, which takes the mask's current height for
    // the sizes used while opening.
    CalculateMaskSize();
    CalculateLandmarkPosition();
}

void ModularBillBoard::CalculateMaskSize() {
    // The full size and position are kept before the lines below collapse the mask. A second run
    // would take the collapsed values for the full ones.
    mMaxSizeY = Mask->rect().height;
    mMaxPositionY = Mask->localPosition.y;
    Mask->SetSizeAlong(Axis::Vertical, mMinSizeY);
    Mask->localPosition.y = mMinPositionY;
}

void ModularBillBoard::CalculateLandmarkPosition() {
    const float w = Mask->rect().width, h = Mask->rect().height;
    mLandmarkLStart = LandmarkLeft->transform().localPosition;
    // Each edge piece moves half the mask's width, so together they part by all of it: for a width
    // of 300, 150 to the left and 150 to the right.
    mLandmarkLEnd = mLandmarkLStart - zelto::Vector3{w / 2, 0, 0};
    mLandmarkRStart = LandmarkRight->transform().localPosition;
    mLandmarkREnd = mLandmarkRStart + zelto::Vector3{w / 2, 0, 0};
    mMaskStartSize = {0, h};
    mMaskEndSize = {w, h};
}

void ModularBillBoard::OnUpdate() {
    if (!mConfigured) return;
    const zelto::Vector3 self = transform().position(), camera = ArCamera->position();
    const zelto::Vector3 forward = self - camera;
    // With the camera exactly at the label there is no direction to face, so the last rotation
    // stays.
    if (forward.lengthSquared() > 0) transform().SetRotation(zelto::Quaternion::Facing(forward, zelto::Vector3::up()));
    const float d = zelto::Vector3::Distance(self, camera);
    if (d <= OpeningFinished) FullyOpen();
    else if (d >= OpeningStarted) SwitchTo(State::CLOSED);
    else Opening(d);
}

void ModularBillBoard::Opening(float d) {
    SwitchTo(State::OPENING);
    // Runs from 0 at OpeningStarted to 1 at OpeningFinished. With the defaults, a distance of 2
    // gives 0.5 / 1 = 0.5, so the mask is half its full width.
    const float t = zelto::math::ClampToUnit(zelto::math::Abs(OpeningStarted - d) / mOpeningDistance);
    LandmarkLeft->transform().localPosition = zelto::Vector3::LerpRaw(mLandmarkLStart, mLandmarkLEnd, t);
    LandmarkRight->transform().localPosition = zelto::Vector3::LerpRaw(mLandmarkRStart, mLandmarkREnd, t);
    const zelto::Vector2 size = zelto::Vector2::LerpRaw(mMaskStartSize, mMaskEndSize, t);
    Mask->SetSizeAlong(Axis::Horizontal, size.x);
    Mask->SetSizeAlong(Axis::Vertical, size.y);
}

void ModularBillBoard::FullyOpen() {
    SwitchTo(State::OPENED);
    if (mHasBackgroundRolledOut) FadeContent();
    else RollOut();
}

void ModularBillBoard::RollOut() {
    // Counts in shares of ROLL_TIME: a 0.05 s frame adds 0.2, so the roll takes about five such
    // frames. The clamped copy keeps the last step from passing the full height.
    mCurrentRollOutTime += engine().time().frameTime() / ROLL_TIME;
    const float t = zelto::math::ClampToUnit(mCurrentRollOutTime);
    Mask->SetSizeAlong(Axis::Vertical, mMinSizeY + (mMaxSizeY - mMinSizeY) * t);
    Mask->localPosition = {0, mMinPositionY + (mMaxPositionY - mMinPositionY) * t, 0};
    if (mCurrentRollOutTime >= 1) {
        mCurrentRollOutTime = 0;
        mHasBackgroundRolledOut = true;
    }
}

void ModularBillBoard::FadeContent() {
    // mAlpha is the part of the fade still to go, from 1 down to 0; zero or less means finished or
    // not started.
    if (mAlpha <= 0) return;
    mAlpha -= engine().time().frameTime();
    ContentCanvasGroup->alpha = 1 - mAlpha;
    // The last step usually passes 0, and 1 - mAlpha would then exceed 1.
    if (mAlpha <= 0) ContentCanvasGroup->alpha = 1;
}

void ModularBillBoard::SwitchTo(State state) {
    // Called every frame, so this return is needed: without it OPENED would set mAlpha back to 1
    // each time and the fade would never advance.
    if (mState == state) return;
    mState = state;
    switch (state) {
        case State::OPENING:
            LandmarkIcon->SetActive(false);
            LandmarkLeft->SetActive(true);
            LandmarkRight->SetActive(true);
            Mask->sceneObject().SetActive(true);
            // Clearing the roll-out and the fade here makes both play again when the camera comes
            // close after backing away.
            mCurrentRollOutTime = 0;
            mHasBackgroundRolledOut = false;
            mAlpha = -1;
            ContentCanvasGroup->alpha = 0;
            SetActive(Content, false);
            break;
        case State::CLOSED:
            LandmarkIcon->SetActive(true);
            LandmarkLeft->SetActive(false);
            LandmarkRight->SetActive(false);
            Mask->sceneObject().SetActive(false);
            break;
        case State::OPENED:
            LandmarkIcon->SetActive(false);
            LandmarkLeft->SetActive(true);
            LandmarkRight->SetActive(true);
            // Arms the fade, but FullyOpen runs it only once the mask has rolled out.
            mAlpha = 1;
            SetActive(Content, true);
            break;
    }
}

ZELTO_ENUM(State, "BillBoardState", {{"OPENED", State::OPENED}, {"CLOSED", State::CLOSED}, {"OPENING", State::OPENING}});

ZELTO_COMPONENT(ModularBillBoard, "ModularBillBoard") {
    t.Field("ArCamera", &ModularBillBoard::ArCamera);
    t.Field("LandmarkIcon", &ModularBillBoard::LandmarkIcon);
    t.Field("LandmarkLeft", &ModularBillBoard::LandmarkLeft);
    t.Field("LandmarkRight", &ModularBillBoard::LandmarkRight);
    t.Field("Mask", &ModularBillBoard::Mask);
    t.Field("ContentCanvasGroup", &ModularBillBoard::ContentCanvasGroup);
    t.Field("Content", &ModularBillBoard::Content);
    t.Field("OpeningStarted", &ModularBillBoard::OpeningStarted);
    t.Field("OpeningFinished", &ModularBillBoard::OpeningFinished);
}
