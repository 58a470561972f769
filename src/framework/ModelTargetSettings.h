#pragma once
// Static device tracking switched safely for the dataset targets of a scene,
// and a reset of the model targets.

#include "framework/DeviceObserverSettings.h"
#include "zelto/Component.h"
#include "zelto/Object.h"

namespace trekora {
class Observer;
}

class ModelTargetSettings : public zelto::SwitchableComponent {
public:
    zelto::Ref<::DeviceObserverSettings> DeviceObserverSettings;

    void ToggleStaticDT(bool enable);
    void ResetModelTargets();

    // Dataset targets whose scale the engine can correct: images, cylinders and model targets.
    static bool IsScalableDatasetObserver(const trekora::Observer& observer);
};
