#pragma once
// The AR engine's main component, on the scene's AR camera object. While it
// is enabled an initialized engine runs: it starts at the first AR step after
// the component's start step, and stops when the component is disabled or
// destroyed. (The engine initializes when the app starts, not here.) The
// session moves this component's object as the AR camera.

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/render/Camera.h"

namespace trekora {

class DevicePoseBehaviour;

class ArCameraBehaviour : public zelto::SwitchableComponent {
public:
    // The camera that draws the AR view; none means the camera on this object.
    zelto::Ref<zelto::Camera> Camera;

    zelto::Camera* camera() const;
    // The device pose observer on this object.
    DevicePoseBehaviour* devicePose() const;

    // The main component of the current engine, or null.
    static ArCameraBehaviour* Instance(zelto::Engine& engine);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace trekora
