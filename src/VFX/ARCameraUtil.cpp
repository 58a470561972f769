/*
 * Finds the camera through the AR behaviour's object and keeps it in the engine's AppStatics; a
 * lookup that finds nothing is tried again at the next call.
 */
#include "VFX/ARCameraUtil.h"

#include "framework/AppStatics.h"
#include "trekora/ArCameraBehaviour.h"
#include "zelto/SceneObject.h"
#include "zelto/render/Camera.h"

namespace VFX {

zelto::Camera* ARCameraUtil::GetCamera(zelto::Engine& engine) {
    zelto::Ref<zelto::Camera>& cached = AppStatics::Of(engine).arBehaviourCamera;
    if (!cached) {
        if (auto* ar = trekora::ArCameraBehaviour::Instance(engine))
            cached = ar->sceneObject().FindComponent<zelto::Camera>();
    }
    return cached.get();
}

}  // namespace VFX
