/*
 * Keeps the option toggles in step with the AR engine and the two settings components, and shows
 * or hides the panel. Engine initialization sets the device toggle from the pose behaviour and
 * decides whether the flash toggle can be used; the engine's start and each opening of the panel
 * refresh the toggles through UpdateUI. Visibility is switched on a CanvasGroup of this object,
 * without deactivating the object itself.
 */
#include "framework/MenuOptions.h"

#include "trekora/ArCameraBehaviour.h"
#include "trekora/ArEngine.h"
#include "trekora/DevicePoseBehaviour.h"
#include "zelto/Application.h"
#include "zelto/SceneObject.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/CanvasGroup.h"

ZELTO_COMPONENT(MenuOptions, "MenuOptions") {
    t.Field("CameraSettings", &MenuOptions::CameraSettings);
    t.Field("deviceObserverSettings", &MenuOptions::deviceObserverSettings);
    t.Field("DeviceObserverToggle", &MenuOptions::DeviceObserverToggle);
    t.Field("AutofocusToggle", &MenuOptions::AutofocusToggle);
    t.Field("FlashToggle", &MenuOptions::FlashToggle);
    t.Field("StaticDTToggle", &MenuOptions::StaticDTToggle);
    t.Field("OptionsConfig", &MenuOptions::OptionsConfig);
    t.Operation("ShowOptionsMenu", &MenuOptions::ShowOptionsMenu);
    t.Operation("UpdateUI", &MenuOptions::UpdateUI);
}

void MenuOptions::OnStart() {
    trekora::ArEngine& ar = trekora::ArEngine::Of(engine());
    // Both listeners capture this directly, so OnDestroy has to remove them before the component
    // goes away.
    mInitializedSubscription = ar.OnInitialized.Subscribe([this](trekora::InitError e) { OnEngineInitialized(e); });
    mStartedSubscription = ar.OnStarted.Subscribe([this] { OnEngineStarted(); });
}

void MenuOptions::OnDestroy() {
    if (trekora::ArEngine* ar = trekora::ArEngine::Find(engine())) {
        ar->OnInitialized.Unsubscribe(mInitializedSubscription);
        ar->OnStarted.Unsubscribe(mStartedSubscription);
    }
}

void MenuOptions::OnEngineInitialized(trekora::InitError) {
    if (zelto::Toggle* toggle = DeviceObserverToggle.get()) {
        trekora::ArCameraBehaviour* main = trekora::ArCameraBehaviour::Instance(engine());
        trekora::DevicePoseBehaviour* device = main ? main->devicePose() : nullptr;
        // Without a main camera component or a device pose behaviour the toggle shows off.
        toggle->SetChecked(device && device->enabled());
    }
    if (zelto::Toggle* toggle = FlashToggle.get()) {
        // There the platform's sensor fusion owns the camera, torch included.
        const bool platformOwnsTorch =
            zelto::Application::Of(engine()).platform() == zelto::DevicePlatform::Android &&
            trekora::ArEngine::Of(engine()).activeFusionProvider() == trekora::FusionProvider::PLATFORM_SENSOR_FUSION;
        toggle->SetInteractable(!platformOwnsTorch);
    }
}

void MenuOptions::OnEngineStarted() { UpdateUI(); }

void MenuOptions::UpdateUI() {
    // Each toggle notifies its setting, which applies the same value again.
    ::DeviceObserverSettings* tracking = deviceObserverSettings.get();
    ::CameraSettings* camera = CameraSettings.get();
    // A toggle is refreshed only when both it and the settings component it reads from are set;
    // the others keep their state.
    if (DeviceObserverToggle && tracking) DeviceObserverToggle->SetChecked(tracking->IsDeviceObserverEnabled());
    if (FlashToggle && camera) FlashToggle->SetChecked(camera->IsFlashTorchEnabled());
    if (AutofocusToggle && camera) AutofocusToggle->SetChecked(camera->IsAutofocusEnabled());
    if (StaticDTToggle && tracking) StaticDTToggle->SetChecked(tracking->IsStaticDeviceTrackerEnabled());
}

void MenuOptions::ShowOptionsMenu(bool show) {
    // Returns before touching the group when there is no configuration or it has no option
    // enabled, so even a call with false then leaves the panel as it was.
    if (!OptionsConfig || !OptionsConfig->AnyOptionsEnabled()) return;
    auto* group = FindComponent<zelto::CanvasGroup>();
    if (!group) {
        zelto::Log::Error("MenuOptions needs a CanvasGroup on the options panel.");
        return;
    }
    // Refreshed before the group becomes visible, so the panel opens with current values.
    if (show) UpdateUI();
    // The three values change together, so that a panel drawn at alpha 0 does not go on taking
    // input.
    group->interactable = show;
    group->blocksInput = show;
    group->alpha = show ? 1.0f : 0.0f;
    mIsDisplayed = show;
}
