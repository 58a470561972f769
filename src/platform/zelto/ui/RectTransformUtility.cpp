/*
 * Converts between screen points and rectangles, and finds the screen point at an object's centre.
 * The screen-to-rectangle tests form a chain: a screen point becomes a ray, the ray meets the
 * rectangle's plane, the hit is turned into local coordinates, and those are tested against the
 * rectangle. A null camera means that world x and y are taken directly as screen pixels. Static
 * initialisation also hands the centre lookup to Input as its path resolver.
 */
#include "zelto/ui/RectTransformUtility.h"

#include <algorithm>

#include "zelto/GameObject.h"
#include "zelto/Input.h"
#include "zelto/render/Camera.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/RectTransform.h"

namespace zelto {

Ray RectTransformUtility::ScreenPointToRay(Camera* camera, Vector2 screenPoint) {
    if (camera) return camera->ScreenPointToRay(screenPoint);
    // Starts at depth -100 and runs straight forward, so x and y stay equal to the screen point.
    return Ray({screenPoint.x, screenPoint.y, -100.0f}, Vector3::forward());
}

Vector2 RectTransformUtility::WorldToScreenPoint(Camera* camera, Vector3 worldPoint) {
    if (!camera) return {worldPoint.x, worldPoint.y};
    Vector3 s = camera->WorldToScreenPoint(worldPoint);
    return {s.x, s.y};
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              Camera* camera, Vector3& worldPoint) {
    // Cleared first, so a miss leaves zero and not a stale point.
    worldPoint = Vector3::zero();
    Ray ray = ScreenPointToRay(camera, screenPoint);
    // The plane passes through the pivot and turns with the rectangle; its extent plays no part
    // here, so points outside the edges still hit.
    Plane plane(rect.rotation() * Vector3::back(), rect.position());
    float enter = 0;
    // A ray along the plane misses; one that meets it behind its origin misses too.
    if (!plane.Raycast(ray, enter)) return false;
    worldPoint = ray.GetPoint(enter);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              Camera* camera, Vector2& localPoint) {
    localPoint = Vector2::zero();
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    Vector3 local = rect.InverseTransformPoint(world);
    localPoint = {local.x, local.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                                        Camera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
    return rect.rect().Contains(local);
}

Rect RectTransformUtility::ScreenRectOf(const RectTransform& rect, Camera* camera) {
    Vector3 c[4];
    rect.GetWorldCorners(c);
    // Inverted infinite bounds let the first corner replace both.
    Vector2 lo{Mathf::Infinity, Mathf::Infinity}, hi{-Mathf::Infinity, -Mathf::Infinity};
    // All four corners count, because a rotated rectangle's extremes can be any of them; the
    // result is the upright box around it.
    for (auto& w : c) {
        Vector2 s = WorldToScreenPoint(camera, w);
        lo = Vector2::Min(lo, s);
        hi = Vector2::Max(hi, s);
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

std::optional<Vector2> RectTransformUtility::ScreenCenterOf(GameObject& go) {
    if (auto* rt = dynamic_cast<RectTransform*>(&go.transform())) {
        Canvas* canvas = go.GetComponentInParent<Canvas>();
        if (!canvas) return std::nullopt;
        Canvas* root = canvas->rootCanvas();
        // Brings the root rectangle up to date before the centre is read, as sizes below it depend
        // on it.
        root->UpdateRootRect();
        Camera* cam = canvas->camera();
        if (root->renderMode != RenderMode::ScreenSpaceOverlay && !cam) {
            if (root->renderMode == RenderMode::WorldSpace) return std::nullopt;
        }
        // The centre differs from the pivot: with a width of 100 and pivot 0 it lies at local x
        // 50.
        Vector3 centre = rt->TransformPoint(Vector3::From(rt->rect().center()));
        // Asks the camera directly, since the helper drops the depth.
        if (cam && cam->WorldToScreenPoint(centre).z <= 0) return std::nullopt;  // behind the camera
        return WorldToScreenPoint(cam, centre);
    }
    Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    Vector3 s = cam->WorldToScreenPoint(go.transform().position());
    if (s.z <= 0) return std::nullopt;
    return Vector2{s.x, s.y};
}

namespace {
// Scripted taps on objects by path land on the object's screen centre.
[[maybe_unused]] const bool kResolverRegistered = [] {
    Input::SetPathResolver([](GameObject& go) { return RectTransformUtility::ScreenCenterOf(go); });
    return true;
}();
}  // namespace

}  // namespace zelto
