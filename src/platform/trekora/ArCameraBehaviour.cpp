/*
 * Registers the camera component with the AR engine on creation, makes sure a device pose observer
 * sits beside it, and tells the engine when the component is disabled or destroyed.
 */
#include "trekora/ArCameraBehaviour.h"

#include "trekora/ArEngine.h"
#include "trekora/DevicePoseBehaviour.h"
#include "zelto/Engine.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

zelto::Camera* ArCameraBehaviour::camera() const {
    // The field wins; otherwise the object is searched at each call.
    if (zelto::Camera* c = Camera.get()) return c;
    return FindComponent<zelto::Camera>();
}

DevicePoseBehaviour* ArCameraBehaviour::devicePose() const { return FindComponent<DevicePoseBehaviour>(); }

ArCameraBehaviour* ArCameraBehaviour::Instance(zelto::Engine& engine) {
    ArEngine* ar = ArEngine::Find(engine);
    return ar ? ar->arCamera() : nullptr;
}

void ArCameraBehaviour::OnCreate() {
    ArEngine& ar = ArEngine::Of(engine());
    // Device tracking is the configuration's to start, whoever placed the observer.
    DevicePoseBehaviour* device = devicePose();
    // An observer already in the scene is switched by the setting below too, so one enabled there
    // is turned off when AutoStartDeviceTracking is false.
    if (!device) device = sceneObject().Attach<DevicePoseBehaviour>();
    device->SetEnabled(ar.configuration().AutoStartDeviceTracking);
    ar.CameraCreated(this);
}

void ArCameraBehaviour::OnEnable() {}

void ArCameraBehaviour::OnDisable() {
    // The engine is looked up with Find and checked for null, so disabling also works when there
    // is none.
    if (ArEngine* ar = ArEngine::Find(engine())) ar->CameraDisabled(this);
}

void ArCameraBehaviour::OnDestroy() {
    if (ArEngine* ar = ArEngine::Find(engine())) ar->CameraDestroyed(this);
}

}  // namespace trekora

using trekora::ArCameraBehaviour;

ZELTO_COMPONENT(ArCameraBehaviour, "ArCameraBehaviour") { t.Field("Camera", &ArCameraBehaviour::Camera); }
