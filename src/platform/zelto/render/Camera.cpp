#include "zelto/render/Camera.h"

#include <algorithm>

#include "zelto/GameObject.h"
#include "zelto/Screen.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

namespace {
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cams;
    return cams;
}
}  // namespace

Camera::~Camera() { std::erase(Enabled(), this); }

void Camera::OnEnable() {
    auto& e = Enabled();
    if (std::find(e.begin(), e.end(), this) == e.end()) e.push_back(this);
}

void Camera::OnDisable() { std::erase(Enabled(), this); }

const std::vector<Camera*>& Camera::allCameras() { return Enabled(); }

Camera* Camera::main() {
    for (Camera* c : Enabled())
        if (c->gameObject().tag == "MainCamera") return c;
    return Enabled().empty() ? nullptr : Enabled().front();
}

Rect Camera::pixelRect() const {
    float w = float(Screen::width()), h = float(Screen::height());
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}
int Camera::pixelWidth() const { return int(pixelRect().width); }
int Camera::pixelHeight() const { return int(pixelRect().height); }

float Camera::aspect() const {
    if (mAspect > 0) return mAspect;
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
    if (mCustomProjection) return mProjection;
    if (orthographic) {
        float h = orthographicSize, w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return Matrix4x4::Scale({1, 1, -1}) * transform().worldToLocalMatrix();
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = projectionMatrix() * Vector4::From(view, 1.0f);
    float w = clip.w != 0 ? clip.w : 1e-20f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -view.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector3 v = ScreenToViewportPoint(screen);
    // The point at view depth z on the line through the viewport point.
    Matrix4x4 invProj = projectionMatrix().inverse();
    Vector3 nearView = invProj.MultiplyPoint({v.x * 2 - 1, v.y * 2 - 1, -1});
    Vector3 farView = invProj.MultiplyPoint({v.x * 2 - 1, v.y * 2 - 1, 1});
    float dz = farView.z - nearView.z;
    float t = dz != 0 ? (-screen.z - nearView.z) / dz : 0;
    Vector3 view = Vector3::LerpUnclamped(nearView, farView, t);
    return cameraToWorldMatrix().MultiplyPoint3x4(view);
}

Ray Camera::ViewportPointToRay(Vector3 v) const {
    Matrix4x4 invViewProj = (projectionMatrix() * worldToCameraMatrix()).inverse();
    Vector3 nearWorld = invViewProj.MultiplyPoint({v.x * 2 - 1, v.y * 2 - 1, -1});
    Vector3 farWorld = invViewProj.MultiplyPoint({v.x * 2 - 1, v.y * 2 - 1, 1});
    return Ray(nearWorld, farWorld - nearWorld);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

ZELTO_ENUM(CameraClearFlags, "CameraClearFlags",
           {{"Skybox", CameraClearFlags::Skybox}, {"SolidColor", CameraClearFlags::SolidColor},
            {"Depth", CameraClearFlags::Depth}, {"Nothing", CameraClearFlags::Nothing}});

ZELTO_COMPONENT(Camera, "Camera") {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("orthographic", &Camera::orthographic);
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("depth", &Camera::depth);
    t.Field("cullingMask", &Camera::cullingMask);
    t.Field("clearFlags", &Camera::clearFlags);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("rect", &Camera::rect);
    t.Field("depthTextureMode", &Camera::depthTextureMode);
    t.Operation("SetEnabled", &Camera::SetEnabled);
}

}  // namespace zelto
