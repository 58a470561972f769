/*
 * Copies the registered depthMode field to the camera it finds when the component is created;
 * changing the field afterwards does not reach the camera from here.
 */
#include "VFX/CameraDepthMode.h"

#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(VFX::CameraDepthMode, "CameraDepthMode") { t.Field("depthMode", &VFX::CameraDepthMode::depthMode); }

namespace VFX {

void CameraDepthMode::OnCreate() {
    auto* camera = FindComponent<zelto::Camera>();
    if (!camera) {
        zelto::Log::Error("CameraDepthMode: no camera on '" + sceneObject().name() + "'.");
        return;
    }
    camera->depthOutput = depthMode;
}

}  // namespace VFX
