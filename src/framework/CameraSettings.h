#pragma once
// The camera's flash torch and continuous autofocus, and a focus run on a
// double tap, after which the chosen focus mode comes back.

#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Routine.h"

class CameraSettings : public zelto::SwitchableComponent {
public:
    static constexpr float FOCUS_RUN_SECONDS = 1.5f;

    // True when the device supports touch and touch 0 is the second tap of a double tap.
    bool DoubleTap() const;

    bool IsFlashTorchEnabled() const { return mIsFlashTorchEnabled; }
    bool IsAutofocusEnabled() const { return mIsAutofocusEnabled; }
    bool IsFocusing() const { return mIsFocusing; }

    void SwitchFlashTorch(bool ON);
    void SwitchAutofocus(bool ON);
    void TriggerAutofocusEvent();

    // For an AR engine that loses the camera while paused: the torch goes off,
    // and on resume the chosen focus mode is set again. Not attached: Trekora
    // keeps the camera's torch and focus mode through a pause, so marking the
    // torch off would make the flag, and the options toggle, disagree with it.
    void OnPaused(bool paused);

    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void OnEngineStarted();
    zelto::Routine RestoreAfterFocusRun();

    bool mIsAutofocusEnabled = true;
    bool mIsFlashTorchEnabled = false;
    bool mIsFocusing = false;
    zelto::ListenerId mStartedSubscription = 0;
};
