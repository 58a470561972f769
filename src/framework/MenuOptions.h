#pragma once
// The options panel: shows and hides it, and keeps its toggles showing the
// real state of the tracking and camera settings.

#include "framework/CameraSettings.h"
#include "framework/DeviceObserverSettings.h"
#include "framework/OptionsConfig.h"
#include "trekora/ArTypes.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"
#include "zelto/ui/Toggle.h"

class MenuOptions : public zelto::SwitchableComponent {
public:
    zelto::Ref<::CameraSettings> CameraSettings;
    zelto::Ref<DeviceObserverSettings> deviceObserverSettings;
    // Any of the toggles may be absent.
    zelto::Ref<zelto::Toggle> DeviceObserverToggle;
    zelto::Ref<zelto::Toggle> AutofocusToggle;
    zelto::Ref<zelto::Toggle> FlashToggle;
    zelto::Ref<zelto::Toggle> StaticDTToggle;
    zelto::Ref<::OptionsConfig> OptionsConfig;

    bool IsDisplayed() const { return mIsDisplayed; }

    void ShowOptionsMenu(bool show);
    void UpdateUI();

    void OnStart() override;
    void OnDestroy() override;

private:
    void OnEngineInitialized(trekora::InitError error);
    void OnEngineStarted();

    bool mIsDisplayed = false;
    zelto::ListenerId mInitializedSubscription = 0;
    zelto::ListenerId mStartedSubscription = 0;
};
