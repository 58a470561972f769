#pragma once
// Rays and planes in world space.

#include <optional>

#include "zelto/Math.h"

namespace zelto {

struct Ray {
    Vector3 origin;
    Vector3 direction{0, 0, 1};  // normalised by the constructor

    Ray() = default;
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
    Vector3 PointAt(float distance) const { return origin + direction * distance; }
};

struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0;  // the plane holds p with Dot(normal, p) + distance == 0

    Plane() = default;
    Plane(Vector3 surfaceNormal, Vector3 surfacePoint) : normal(surfaceNormal.normalized()), distance(-Vector3::Dot(normal, surfacePoint)) {}

    float SignedDistance(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
    // The distance along the ray to the plane. A ray parallel to the plane, or one
    // that meets it behind its origin, misses and returns false.
    bool Raycast(const Ray& ray, float& enter) const {
        float vdot = Vector3::Dot(ray.direction, normal);
        float ndot = -Vector3::Dot(ray.origin, normal) - distance;
        if (math::Abs(vdot) < 1e-6f) {
            enter = 0;
            return false;
        }
        enter = ndot / vdot;
        return enter > 0.0f;
    }
};

}  // namespace zelto
