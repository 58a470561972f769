/*
 * Takes both angles from the camera's projection matrix by way of MatrixUtil at each call, so no
 * angle is stored here.
 */
#include "VFX/CameraUtil.h"

#include "VFX/MatrixUtil.h"
#include "zelto/render/Camera.h"

namespace VFX {

float CameraUtil::GetHorizontalFovRadians(const zelto::Camera* camera) {
    return camera ? MatrixUtil::GetHorizontalFovRadians(camera->projectionMatrix()) : 0.0f;
}

float CameraUtil::GetVerticalFovRadians(const zelto::Camera* camera) {
    return camera ? MatrixUtil::GetVerticalFovRadians(camera->projectionMatrix()) : 0.0f;
}

}  // namespace VFX
