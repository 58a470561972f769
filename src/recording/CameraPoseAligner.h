#pragma once
// Keeps its object turned the way the AR camera looks, after every frame's
// updates, while keeping its own position. It follows the camera only after
// hearing the AR engine's start once it has itself started.

#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"
#include "zelto/Transform.h"

class CameraPoseAligner : public zelto::SwitchableComponent {
public:
    void OnStart() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

private:
    void OnEngineStarted();

    zelto::Ref<zelto::Transform> mARCamera;
    zelto::ListenerId mStarted = 0;
};
