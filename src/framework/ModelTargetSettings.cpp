/*
 * Changes the static mode of the device tracker while the scene's image, cylinder and model
 * observers are paused, and resets model targets on request. ToggleStaticDT disables the matching
 * observers, asks the settings component for the change, then enables the ones it had disabled.
 */
#include "framework/ModelTargetSettings.h"

#include <vector>

#include "framework/VLog.h"
#include "trekora/ArEngine.h"
#include "trekora/Observer.h"
#include "trekora/TargetObservers.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(ModelTargetSettings, "ModelTargetSettings") {
    t.Field("DeviceObserverSettings", &ModelTargetSettings::DeviceObserverSettings);
    t.Operation("ToggleStaticDT", &ModelTargetSettings::ToggleStaticDT);
    t.Operation("ResetModelTargets", &ModelTargetSettings::ResetModelTargets);
}

bool ModelTargetSettings::IsScalableDatasetObserver(const trekora::Observer& observer) {
    switch (observer.kind()) {
        case trekora::ObserverKind::Image:
        case trekora::ObserverKind::Cylinder:
        case trekora::ObserverKind::Model: return true;
        default: return false;
    }
}

void ModelTargetSettings::ToggleStaticDT(bool enable) {
    ::DeviceObserverSettings* settings = DeviceObserverSettings.get();
    if (!settings) {
        zelto::Log::Error("ModelTargetSettings: DeviceObserverSettings is not set.");
        return;
    }
    // The targets must not be tracked while the device tracker changes mode.
    std::vector<zelto::Ref<trekora::Observer>> disabled;
    // Only observers that are enabled now are recorded, so one that was already off stays off
    // afterwards.
    for (trekora::Observer* observer : engine().FindAll<trekora::Observer>())
        if (IsScalableDatasetObserver(*observer) && observer->enabled()) {
            disabled.emplace_back(observer);
            observer->SetEnabled(false);
        }

    // A refused change is only logged; the observers are enabled again either way.
    if (!settings->ToggleStaticDeviceTracker(enable))
        VLog::Log(engine(), "red", std::string("Unable to set the Device Tracker Static to ") + (enable ? "True" : "False"));

    // An observer destroyed in the meantime leaves an empty reference and is skipped.
    for (auto& observer : disabled)
        if (trekora::Observer* o = observer.get()) o->SetEnabled(true);
}

void ModelTargetSettings::ResetModelTargets() {
    // Goes through the engine's own list of observers; disabled targets are not reset.
    for (trekora::ModelTargetObserver* target :
         trekora::ArEngine::Of(engine()).world().ObserversOfType<trekora::ModelTargetObserver>())
        if (target->enabled()) target->Reset();
}
