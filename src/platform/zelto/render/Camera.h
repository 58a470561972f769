#pragma once
// Cameras: projection, the view through the transform, screen conversions and
// the main camera. The camera looks along its transform's forward (+z); its
// view matrix flips z so the projection follows the usual clip-space rules.

#include <vector>

#include "zelto/Component.h"
#include "zelto/Math.h"
#include "zelto/physics/Ray.h"

namespace zelto {

enum DepthOutput : int { DEPTH_OUTPUT_NONE = 0, DEPTH_OUTPUT_DEPTH = 1, DEPTH_OUTPUT_DEPTH_AND_NORMALS = 2,
                              DEPTH_OUTPUT_MOTION = 4 };
enum class CameraClear { Backdrop = 1, FlatColor = 2 };

class Camera : public SwitchableComponent {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    bool orthographic = false;
    float orthoHalfHeight = 5.0f;
    float depth = 0.0f;
    int visibleLayers = -1;
    CameraClear clearMode = CameraClear::Backdrop;
    Color backgroundColor{0.192156866f, 0.301960796f, 0.474509805f, 0.0f};
    Rect rect{0, 0, 1, 1};  // normalised viewport
    int depthOutput = DEPTH_OUTPUT_NONE;  // DepthOutput flags

    // Width over height: the viewport's unless set.
    float aspect() const;
    void SetAspect(float aspect) { mAspect = aspect; }
    void ClearAspect() { mAspect = 0; }

    Rect viewportInPixels() const;
    int viewportPixelWidth() const;
    int viewportPixelHeight() const;

    // From the fields unless set (the AR layer sets the device camera's).
    Matrix4 projectionMatrix() const;
    void SetProjectionMatrix(const Matrix4& m) {
        mProjection = m;
        mCustomProjection = true;
    }
    void ClearProjectionMatrix() { mCustomProjection = false; }
    // World to view space (view space looks down -z).
    Matrix4 viewMatrix() const;
    Matrix4 inverseViewMatrix() const { return viewMatrix().inverse(); }

    // Screen points are pixels from the bottom-left; z is the distance in front of the camera.
    Vector3 WorldToScreen(Vector3 world) const;
    Vector3 WorldToViewport(Vector3 world) const;
    Vector3 ScreenToWorld(Vector3 screen) const;
    Vector3 ScreenToViewport(Vector3 screen) const;
    Vector3 ViewportToScreen(Vector3 viewport) const;
    // From the near plane through the point.
    Ray RayThroughScreen(Vector3 screen) const;
    Ray RayThroughScreen(Vector2 screen) const { return RayThroughScreen(Vector3::From(screen)); }
    Ray RayThroughViewport(Vector3 viewport) const;

    // The engine's first enabled camera tagged "PrimaryCamera", else its first enabled camera.
    static Camera* main(Engine& engine);
    static const std::vector<Camera*>& enabledCameras(Engine& engine);

    void OnEnable() override;
    void OnDisable() override;

private:
    float mAspect = 0;
    bool mCustomProjection = false;
    Matrix4 mProjection;
};

}  // namespace zelto
