#pragma once
// Cameras: projection, the view through the transform, screen conversions and
// the main camera. The camera looks along its transform's forward (+z); its
// view matrix flips z so the projection follows the usual clip-space rules.

#include <vector>

#include "zelto/Component.h"
#include "zelto/Math.h"
#include "zelto/physics/Ray.h"

namespace zelto {

enum DepthTextureMode : int { DEPTH_TEXTURE_NONE = 0, DEPTH_TEXTURE_DEPTH = 1, DEPTH_TEXTURE_DEPTH_NORMALS = 2,
                              DEPTH_TEXTURE_MOTION_VECTORS = 4 };
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
public:
    ~Camera() override;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    float depth = 0.0f;
    int cullingMask = -1;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.192156866f, 0.301960796f, 0.474509805f, 0.0f};
    Rect rect{0, 0, 1, 1};  // normalised viewport
    int depthTextureMode = DEPTH_TEXTURE_NONE;  // DepthTextureMode flags

    // Width over height: the viewport's unless set.
    float aspect() const;
    void SetAspect(float aspect) { mAspect = aspect; }
    void ResetAspect() { mAspect = 0; }

    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // From the fields unless set (the AR layer sets the device camera's).
    Matrix4x4 projectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4& m) {
        mProjection = m;
        mCustomProjection = true;
    }
    void ResetProjectionMatrix() { mCustomProjection = false; }
    // World to view space (view space looks down -z).
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }

    // Screen points are pixels from the bottom-left; z is the distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // From the near plane through the point.
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ScreenPointToRay(Vector2 screen) const { return ScreenPointToRay(Vector3::From(screen)); }
    Ray ViewportPointToRay(Vector3 viewport) const;

    // The first enabled camera tagged "MainCamera", else the first enabled camera.
    static Camera* main();
    static const std::vector<Camera*>& allCameras();

    void OnEnable() override;
    void OnDisable() override;

private:
    float mAspect = 0;
    bool mCustomProjection = false;
    Matrix4x4 mProjection;
};

}  // namespace zelto
