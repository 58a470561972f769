#pragma once
// The device camera: flash torch, focus mode and the recommended frame rate.
// Calls are refused while the engine is not running, and where the device
// cannot do it: the recorded session says which focus modes and whether a
// torch it has, and an Android device on the platform's own sensor fusion
// gives no torch control.

#include <string_view>
#include <vector>

namespace trekora {

class ArEngine;

enum class FocusMode : int { NORMAL = 0, ONE_RUN = 1, CONTINUOUS = 2 };
std::string_view ToString(FocusMode mode);

class CameraDevice {
public:
    explicit CameraDevice(ArEngine& engine) : mEngine(&engine) {}

    // Each returns whether the camera accepted the change.
    bool SetFlash(bool on);
    bool SetFocusMode(FocusMode mode);

    bool flash() const { return mFlash; }
    FocusMode focusMode() const { return mFocusMode; }
    // Frames per second the camera delivers best.
    int recommendedFrameRate() const { return mRecommendedFrameRate; }

    // --- the device's abilities, from the session (or a test) ---
    struct Abilities {
        bool flash = true;
        std::vector<FocusMode> focusModes{FocusMode::NORMAL, FocusMode::ONE_RUN, FocusMode::CONTINUOUS};
        int recommendedFrameRate = 30;
    };
    void SetAbilities(Abilities abilities);
    const Abilities& abilities() const { return mAbilities; }
    // Torch off, normal focus: a camera that has just been opened.
    void ResetState();

private:
    ArEngine* mEngine;
    Abilities mAbilities;
    bool mFlash = false;
    FocusMode mFocusMode = FocusMode::NORMAL;
    int mRecommendedFrameRate = 30;
};

}  // namespace trekora
