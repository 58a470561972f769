/*
 * Counts finger lifts and delays the verdict: a first lift is confirmed as a single tap only once
 * more than half a second of frame time passes without a second.
 */
#include "framework/TapHandler.h"

#include "zelto/Engine.h"
#include "zelto/Input.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(TapHandler, "TapHandler") {
    t.Field("SingleTapConfirmedEvent", &TapHandler::SingleTapConfirmedEvent);
    t.Field("DoubleTapEvent", &TapHandler::DoubleTapEvent);
}

void TapHandler::OnStart() {
    mTimeSinceLastTap = 0;
    mTapCount = 0;
}

void TapHandler::OnUpdate() {
    // Checked before input is read, so a double tap is raised in the update after its second lift.
    if (mTapCount == 2) {
        OnDoubleTap();
        mTimeSinceLastTap = 0;
        mTapCount = 0;
    } else if (mTapCount == 1) {
        mTimeSinceLastTap += engine().time().frameTime();
        if (mTimeSinceLastTap > DOUBLE_TAP_MAX_DELAY_IN_SECONDS) {
            mTimeSinceLastTap = 0;
            mTapCount = 0;
            OnSingleTapConfirmed();
        }
    }
    // A lift in the frame that confirmed a single tap starts the next first tap.
    if (zelto::Input::Of(engine()).PointerWentUp(0)) {
        // OnSingleTap runs at once on the first lift, even if a double tap follows.
        if (mTapCount++ == 0) OnSingleTap();
    }
}

void TapHandler::OnSingleTapConfirmed() { SingleTapConfirmedEvent.Invoke(); }

void TapHandler::OnDoubleTap() { DoubleTapEvent.Invoke(); }
