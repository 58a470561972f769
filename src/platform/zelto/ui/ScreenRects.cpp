/*
 * Maps screen points onto UI rectangles and rectangles back onto the screen. Hit tests build on
 * one another: IsScreenPointInside() needs the local point, which needs the plane hit, which needs
 * the ray, and a miss at the plane makes each of them return false. Going the other way, corners
 * or a centre are taken to world space and then projected. The camera passed in must be the one
 * that shows the rectangle's canvas, or null for an overlay.
 */
#include "zelto/ui/ScreenRects.h"

#include <algorithm>

#include "zelto/SceneObject.h"
#include "zelto/Input.h"
#include "zelto/render/Camera.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/RectTransform.h"

namespace zelto {

Ray ScreenRects::RayThroughScreen(Camera* camera, Vector2 screenPoint) {
    if (camera) return camera->RayThroughScreen(screenPoint);
    return Ray({screenPoint.x, screenPoint.y, -100.0f}, Vector3::forward());
}

Vector2 ScreenRects::WorldToScreen(Camera* camera, Vector3 worldPoint) {
    // Overlay world units are pixels already, so only the depth is dropped.
    if (!camera) return {worldPoint.x, worldPoint.y};
    Vector3 s = camera->WorldToScreen(worldPoint);
    return {s.x, s.y};
}

bool ScreenRects::ScreenToRectPlane(const RectTransform& rect, Vector2 screenPoint,
                                                              Camera* camera, Vector3& worldPoint) {
    worldPoint = Vector3::zero();
    Ray ray = RayThroughScreen(camera, screenPoint);
    // Built from the world rotation and pivot position, so tilted rectangles work as well.
    Plane plane(rect.rotation() * Vector3::back(), rect.position());
    float enter = 0;
    // A ray along the plane misses; one that meets it behind its origin misses too.
    if (!plane.Raycast(ray, enter)) return false;
    worldPoint = ray.PointAt(enter);
    return true;
}

bool ScreenRects::ScreenToRectLocal(const RectTransform& rect, Vector2 screenPoint,
                                                              Camera* camera, Vector2& localPoint) {
    localPoint = Vector2::zero();
    Vector3 world;
    if (!ScreenToRectPlane(rect, screenPoint, camera, world)) return false;
    // Local coordinates have the pivot at the origin, the same space that rect() uses, so the two
    // can be compared directly.
    Vector3 local = rect.PointToLocal(world);
    localPoint = {local.x, local.y};
    return true;
}

bool ScreenRects::IsScreenPointInside(const RectTransform& rect, Vector2 screenPoint,
                                                        Camera* camera) {
    Vector2 local;
    if (!ScreenToRectLocal(rect, screenPoint, camera, local)) return false;
    return rect.rect().Contains(local);
}

Rect ScreenRects::ScreenRectOf(const RectTransform& rect, Camera* camera) {
    Vector3 c[4];
    rect.ReadWorldCorners(c);
    // Start values that any finite corner replaces in both comparisons.
    Vector2 lo{math::Infinity, math::Infinity}, hi{-math::Infinity, -math::Infinity};
    for (auto& w : c) {
        Vector2 s = WorldToScreen(camera, w);
        lo = Vector2::Min(lo, s);
        hi = Vector2::Max(hi, s);
    }
    // For a rotated rectangle this box is larger than the shape: a square of side 100 turned by 45
    // degrees spans about 141.
    return Rect::FromEdges(lo.x, lo.y, hi.x, hi.y);
}

std::optional<Vector2> ScreenRects::ScreenCenterOf(SceneObject& go) {
    if (auto* rt = dynamic_cast<RectTransform*>(&go.transform())) {
        Canvas* canvas = go.FindInAncestors<Canvas>();
        if (!canvas) return std::nullopt;
        Canvas* root = canvas->outermostCanvas();
        // Must come before the centre is read, since anchored sizes follow the root rectangle.
        root->UpdateRootRect();
        Camera* cam = canvas->camera();
        if (root->drawMode != DrawMode::ScreenOverlay && !cam) {
            // A canvas standing in the world has no screen position without a camera to view it.
            if (root->drawMode == DrawMode::InWorld) return std::nullopt;
        }
        Vector3 centre = rt->PointToWorld(Vector3::From(rt->rect().center()));
        if (cam && cam->WorldToScreen(centre).z <= 0) return std::nullopt;  // behind the camera
        return WorldToScreen(cam, centre);
    }
    // Objects without a rectangle are located by their position, through the main camera of their
    // own engine.
    Camera* cam = Camera::main(go.engine());
    if (!cam) return std::nullopt;
    Vector3 s = cam->WorldToScreen(go.transform().position());
    // A point level with or behind the camera would still project to some x and y, so the depth
    // has to rule it out.
    if (s.z <= 0) return std::nullopt;
    return Vector2{s.x, s.y};
}

}  // namespace zelto
