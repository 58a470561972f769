/*
 * Controls the camera's focus mode and torch, and keeps flags for the state last reached. The
 * engine's start event asks for continuous autofocus. A double tap starts a single focus run, and
 * a routine later puts back the mode that mIsAutofocusEnabled calls for. mIsFocusing is up from
 * the tap until that restore, which keeps OnUpdate from starting another run in between.
 */
#include "framework/CameraSettings.h"

#include <string>

// StatusMessage.h's inline accessors need these two complete.
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/Text.h"
#include "framework/StatusMessage.h"
#include "trekora/ArEngine.h"
#include "trekora/CameraDevice.h"
#include "zelto/Engine.h"
#include "zelto/Input.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"

using trekora::FocusMode;

ZELTO_COMPONENT(CameraSettings, "CameraSettings") {
    t.Operation("SwitchFlashTorch", &CameraSettings::SwitchFlashTorch);
    t.Operation("SwitchAutofocus", &CameraSettings::SwitchAutofocus);
    t.Operation("TriggerAutofocusEvent", &CameraSettings::TriggerAutofocusEvent);
}

namespace {
trekora::CameraDevice& Camera(zelto::Engine& engine) { return trekora::ArEngine::Of(engine).cameraDevice(); }
const char* BoolText(bool value) { return value ? "True" : "False"; }
}  // namespace

bool CameraSettings::DoubleTap() const {
    const zelto::Input& input = zelto::Input::Of(engine());
    // The finger count is checked before touch 0 is read, so the read needs at least one finger
    // down. Exactly two taps count; a third tap in a row does not.
    return input.hasTouch() && input.fingerCount() > 0 && input.TouchAt(0).taps == 2;
}

void CameraSettings::OnStart() {
    mStartedSubscription = trekora::ArEngine::Of(engine()).OnStarted.Subscribe([this] { OnEngineStarted(); });
}

void CameraSettings::OnDestroy() {
    if (trekora::ArEngine* ar = trekora::ArEngine::Find(engine())) ar->OnStarted.Unsubscribe(mStartedSubscription);
}

void CameraSettings::OnEngineStarted() { SwitchAutofocus(true); }

void CameraSettings::OnUpdate() {
    if (DoubleTap() && !mIsFocusing) {
        // Raised before the run starts, so a touch that still reports two taps in the following
        // frames does not trigger again. Direct calls to TriggerAutofocusEvent bypass this guard.
        mIsFocusing = true;
        TriggerAutofocusEvent();
    }
}

void CameraSettings::SwitchAutofocus(bool ON) {
    if (ON) {
        if (Camera(engine()).SetFocusMode(FocusMode::CONTINUOUS)) {
            zelto::Log::Info("Successfully enabled continuous autofocus.");
            mIsAutofocusEnabled = true;
        } else {
            zelto::Log::Info("Failed to enable continuous autofocus, switching to normal focus mode");
            // The flag follows what the camera accepted, not what was asked, so after a refusal
            // later restores choose NORMAL instead of trying CONTINUOUS again.
            mIsAutofocusEnabled = false;
            Camera(engine()).SetFocusMode(FocusMode::NORMAL);
        }
    } else {
        zelto::Log::Info("Disabling continuous autofocus (enabling normal focus mode).");
        mIsAutofocusEnabled = false;
        Camera(engine()).SetFocusMode(FocusMode::NORMAL);
    }
}

void CameraSettings::SwitchFlashTorch(bool ON) {
    if (Camera(engine()).SetFlash(ON)) {
        zelto::Log::Info(std::string("Successfully turned flash ") + BoolText(ON));
        mIsFlashTorchEnabled = ON;
    } else {
        zelto::Log::Info(std::string("Failed to set the flash torch ") + BoolText(ON));
        mIsFlashTorchEnabled = false;
    }
}

void CameraSettings::TriggerAutofocusEvent() {
    if (StatusMessage* status = StatusMessage::Instance(engine())) status->Display("Manual Focus Triggered", true);
    Camera(engine()).SetFocusMode(FocusMode::ONE_RUN);
    // Every call has its own restore, 1.5 s after it; an earlier one still
    // waiting restores at its own time.
    StartRoutine(RestoreAfterFocusRun());
}

zelto::Routine CameraSettings::RestoreAfterFocusRun() {
    co_await zelto::WaitSeconds{FOCUS_RUN_SECONDS};
    // The mode is chosen after the wait, not when the run began: if autofocus is switched off 1 s
    // into the run, the restore at 1.5 s sets NORMAL.
    Camera(engine()).SetFocusMode(mIsAutofocusEnabled ? FocusMode::CONTINUOUS : FocusMode::NORMAL);
    mIsFocusing = false;
}

void CameraSettings::OnPaused(bool paused) {
    if (paused) {
        mIsFlashTorchEnabled = false;
        return;
    }
    // A stopped engine gets its focus mode when it starts again.
    trekora::ArEngine* ar = trekora::ArEngine::Find(engine());
    if (ar && ar->IsRunning())
        Camera(engine()).SetFocusMode(mIsAutofocusEnabled ? FocusMode::CONTINUOUS : FocusMode::NORMAL);
}
