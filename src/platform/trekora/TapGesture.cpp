/*
 * Judges a one-finger press frame by frame and returns its lift point unless something spoilt it
 * on the way.
 */
#include "trekora/TapGesture.h"

#include "zelto/Input.h"
#include "zelto/ui/EventSystem.h"

namespace trekora {

std::optional<zelto::Vector2> TapGesture::Update(zelto::Engine& engine) {
    const zelto::Input& input = zelto::Input::Of(engine);
    if (input.fingerCount() == 0) {
        mPressed = false;
        return std::nullopt;
    }
    if (input.fingerCount() > 1) {
        mSpoilt = true;
        return std::nullopt;
    }
    const zelto::Touch touch = input.TouchAt(0);
    // Without a Down seen, the first frame of a held finger serves as the start.
    if (touch.phase == zelto::FingerPhase::Down || !mPressed) {
        mPressed = true;
        mSpoilt = touch.finger != 0;
        mStart = touch.position;
    }
    // Measured from the press point: (6, 8) is exactly 10 pixels and still a tap, (8, 8) is not.
    // Moving back later does not undo it.
    if ((touch.position - mStart).length() > MAX_MOVEMENT_PX) mSpoilt = true;
    // The event system has seen this finger by now when it steps first; asked every frame of the press.
    if (zelto::EventSystem* events = zelto::EventSystem::current(engine); events && events->IsPointerOverUi(touch.finger))
        mSpoilt = true;
    if (touch.phase == zelto::FingerPhase::Lifted) {
        mPressed = false;
        if (!mSpoilt) return touch.position;
    }
    if (touch.phase == zelto::FingerPhase::Cancelled) mPressed = false;
    return std::nullopt;
}

}  // namespace trekora
