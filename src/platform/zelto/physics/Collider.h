#pragma once
// Colliders: shapes that physics ray casts hit.

#include <optional>
#include <vector>

#include "zelto/Component.h"
#include "zelto/Math.h"
#include "zelto/physics/Ray.h"

namespace zelto {

class Collider : public SwitchableComponent {
public:
    // The first hit of this shape along a world-space ray within maxDistance.
    struct Intersection {
        float distance = 0.0f;
        Vector3 normal;
    };
    virtual std::optional<Intersection> Intersect(const Ray& ray, float maxDistance) const = 0;

    void OnEnable() override;
    void OnDisable() override;

    // The engine's enabled colliders on active objects.
    static const std::vector<Collider*>& All(Engine& engine);
};

class BoxShape : public Collider {
public:
    Vector3 center = Vector3::zero();
    Vector3 size = Vector3::one();
    std::optional<Intersection> Intersect(const Ray& ray, float maxDistance) const override;
};

class SphereShape : public Collider {
public:
    Vector3 center = Vector3::zero();
    float radius = 0.5f;
    std::optional<Intersection> Intersect(const Ray& ray, float maxDistance) const override;
};

}  // namespace zelto
