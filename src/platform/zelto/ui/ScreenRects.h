#pragma once
// Conversions between screen points and UI rectangles. A null camera means a
// canvas drawn as a screen overlay, whose world units are screen pixels.

#include <optional>

#include "zelto/Math.h"
#include "zelto/physics/Ray.h"

namespace zelto {

class Camera;
class SceneObject;
class RectTransform;

class ScreenRects {
public:
    // The ray a screen point casts: through the camera, or straight into an overlay.
    static Ray RayThroughScreen(Camera* camera, Vector2 screenPoint);
    static Vector2 WorldToScreen(Camera* camera, Vector3 worldPoint);

    // The point where the ray meets the rectangle's plane; false when it misses the plane.
    static bool ScreenToRectPlane(const RectTransform& rect, Vector2 screenPoint, Camera* camera,
                                                   Vector3& worldPoint);
    // The same in the rectangle's local coordinates.
    static bool ScreenToRectLocal(const RectTransform& rect, Vector2 screenPoint, Camera* camera,
                                                   Vector2& localPoint);
    static bool IsScreenPointInside(const RectTransform& rect, Vector2 screenPoint, Camera* camera);

    // The screen-space centre of an object's rectangle (through the camera of its
    // canvas), or of a non-UI object seen by the main camera; none when it has no place.
    static std::optional<Vector2> ScreenCenterOf(SceneObject& go);
    // The rectangle's bounds on screen.
    static Rect ScreenRectOf(const RectTransform& rect, Camera* camera);
};

}  // namespace zelto
