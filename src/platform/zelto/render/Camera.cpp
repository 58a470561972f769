/*
 * Converts between world, viewport and screen space and picks an engine's main camera. Points go
 * through viewMatrix, then projectionMatrix, then the pixel rectangle; the screen-to-world methods
 * undo those steps with inverse matrices. Enabling and disabling keep the engine's camera list
 * current, and main searches that list.
 */
#include "zelto/render/Camera.h"

#include <algorithm>

#include "zelto/EnabledList.h"
#include "zelto/SceneObject.h"
#include "zelto/Screen.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

void Camera::OnEnable() { EnabledList<Camera>::Of(engine()).Add(this); }

void Camera::OnDisable() { EnabledList<Camera>::Of(engine()).Remove(this); }

const std::vector<Camera*>& Camera::enabledCameras(Engine& engine) { return EnabledList<Camera>::Of(engine).items(); }

// List order decides between several tagged cameras, not their depth. Null when no camera is
// enabled.
Camera* Camera::main(Engine& engine) {
    const auto& cameras = enabledCameras(engine);
    for (Camera* c : cameras)
        if (c->sceneObject().tag == "PrimaryCamera") return c;
    return cameras.empty() ? nullptr : cameras.front();
}

Rect Camera::viewportInPixels() const {
    float w = float(Screen::Of(engine()).width()), h = float(Screen::Of(engine()).height());
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}
// Cast to int drops the fraction: half of a 1081 pixel wide screen gives 540.
int Camera::viewportPixelWidth() const { return int(viewportInPixels().width); }
int Camera::viewportPixelHeight() const { return int(viewportInPixels().height); }

float Camera::aspect() const {
    if (mAspect > 0) return mAspect;
    Rect r = viewportInPixels();
    // A viewport without height falls back to 1 instead of dividing by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4 Camera::projectionMatrix() const {
    // A set matrix wins over the fields, so the near and far planes, field of view and aspect no
    // longer count.
    if (mCustomProjection) return mProjection;
    if (orthographic) {
        // Half height 5 at aspect 2 gives half width 10, a view 20 wide and 10 high.
        float h = orthoHalfHeight, w = h * aspect();
        return Matrix4::Ortho(-w, w, -h, h, nearPlane, farPlane);
    }
    return Matrix4::Perspective(fieldOfView, aspect(), nearPlane, farPlane);
}

Matrix4 Camera::viewMatrix() const {
    // A point 3 units ahead has local z 3 and view z -3, which is why depths are negated below.
    return Matrix4::Scale({1, 1, -1}) * transform().toLocalMatrix();
}

Vector3 Camera::WorldToViewport(Vector3 world) const {
    Vector3 view = viewMatrix().ApplyToPoint(world);
    Vector4 clip = projectionMatrix() * Vector4::From(view, 1.0f);
    // Keeps a point in the camera's own plane, where w is 0, from dividing by zero.
    float w = clip.w != 0 ? clip.w : 1e-20f;
    // Maps -1..1 to 0..1, so the centre 0 becomes 0.5. z is the distance ahead in world units, not
    // clip depth.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -view.z};
}

Vector3 Camera::ViewportToScreen(Vector3 v) const {
    Rect r = viewportInPixels();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewport(Vector3 s) const {
    Rect r = viewportInPixels();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::WorldToScreen(Vector3 world) const { return ViewportToScreen(WorldToViewport(world)); }

Vector3 Camera::ScreenToWorld(Vector3 screen) const {
    Vector3 v = ScreenToViewport(screen);
    // The point at view depth z on the line through the viewport point.
    Matrix4 invProj = projectionMatrix().inverse();
    Vector3 nearView = invProj.ProjectPoint({v.x * 2 - 1, v.y * 2 - 1, -1});
    Vector3 farView = invProj.ProjectPoint({v.x * 2 - 1, v.y * 2 - 1, 1});
    float dz = farView.z - nearView.z;
    // Finds how far between the planes the wanted depth lies: with near 0.3, far 1000 and z 10, t
    // = (-10 + 0.3) / (-1000 + 0.3), about 0.0097.
    float t = dz != 0 ? (-screen.z - nearView.z) / dz : 0;
    Vector3 view = Vector3::LerpRaw(nearView, farView, t);
    return inverseViewMatrix().ApplyToPoint(view);
}

// The point's z is ignored. The origin lies on the near plane, so hit distances count from there
// and not from the camera.
Ray Camera::RayThroughViewport(Vector3 v) const {
    Matrix4 invViewProj = (projectionMatrix() * viewMatrix()).inverse();
    Vector3 nearWorld = invViewProj.ProjectPoint({v.x * 2 - 1, v.y * 2 - 1, -1});
    Vector3 farWorld = invViewProj.ProjectPoint({v.x * 2 - 1, v.y * 2 - 1, 1});
    return Ray(nearWorld, farWorld - nearWorld);
}

Ray Camera::RayThroughScreen(Vector3 screen) const { return RayThroughViewport(ScreenToViewport(screen)); }

ZELTO_ENUM(CameraClear, "CameraClear",
           {{"Backdrop", CameraClear::Backdrop}, {"FlatColor", CameraClear::FlatColor}});

// The aspect and projection overrides are not registered here; they are set from code only.
ZELTO_COMPONENT(Camera, "Camera") {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearPlane", &Camera::nearPlane);
    t.Field("farPlane", &Camera::farPlane);
    t.Field("orthographic", &Camera::orthographic);
    t.Field("orthoHalfHeight", &Camera::orthoHalfHeight);
    t.Field("depth", &Camera::depth);
    t.Field("visibleLayers", &Camera::visibleLayers);
    t.Field("clearMode", &Camera::clearMode);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("rect", &Camera::rect);
    t.Field("depthOutput", &Camera::depthOutput);
    t.Operation("SetEnabled", &Camera::SetEnabled);
}

}  // namespace zelto
