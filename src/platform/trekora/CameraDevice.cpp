/*
 * Keeps the camera settings the program asked for and decides whether a request is accepted. A
 * setter changes its field only when the engine runs and the current abilities allow it; otherwise
 * it returns false and the old value stays. ResetState and SetAbilities bypass these checks.
 */
#include "trekora/CameraDevice.h"

#include <algorithm>

#include "trekora/ArEngine.h"
#include "zelto/Application.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

namespace {

constexpr zelto::EnumName<FocusMode> FOCUS_MODE_NAMES[] = {
    {"NORMAL", FocusMode::NORMAL},
    {"ONE_RUN", FocusMode::ONE_RUN},
    {"CONTINUOUS", FocusMode::CONTINUOUS},
};

// On Android the platform's own sensor fusion owns the camera, torch included.
bool PlatformOwnsTorch(ArEngine& ar) {
    if (ar.activeFusionProvider() != FusionProvider::PLATFORM_SENSOR_FUSION) return false;
    // Without an Application the platform is unknown, and the torch counts as not owned by it.
    auto* app = ar.engine().Get<zelto::Application>();
    return app && app->platform() == zelto::DevicePlatform::Android;
}
}  // namespace

std::string_view ToString(FocusMode mode) { return zelto::NameIn(FOCUS_MODE_NAMES, mode, "UNKNOWN"); }

bool CameraDevice::SetFlash(bool on) {
    if (!mEngine->IsRunning() || !mAbilities.flash || PlatformOwnsTorch(*mEngine)) return false;
    mFlash = on;
    return true;
}

bool CameraDevice::SetFocusMode(FocusMode mode) {
    if (!mEngine->IsRunning()) return false;
    const auto& modes = mAbilities.focusModes;
    // The mode must be listed, NORMAL included: an empty list refuses every mode.
    if (std::find(modes.begin(), modes.end(), mode) == modes.end()) return false;
    mFocusMode = mode;
    return true;
}

void CameraDevice::SetAbilities(Abilities abilities) {
    mAbilities = std::move(abilities);
    mRecommendedFrameRate = mAbilities.recommendedFrameRate;
}

void CameraDevice::ResetState() {
    mFlash = false;
    mFocusMode = FocusMode::NORMAL;
}

}  // namespace trekora

using trekora::FocusMode;

ZELTO_ENUM(FocusMode, "FocusMode", trekora::FOCUS_MODE_NAMES);
