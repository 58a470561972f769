#pragma once
// Ray casts against every enabled collider on an active object of an engine.

#include <limits>
#include <vector>

#include "zelto/Math.h"
#include "zelto/physics/Ray.h"

namespace zelto {

class Collider;
class Engine;
class Transform;
class SceneObject;

struct RayHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;

    Transform* transform() const;
    SceneObject* sceneObject() const;
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr int kDefaultHitLayers = ~(1 << 2);  // all but layer 2, the layer kept out of ray casts

    // The nearest hit; false when nothing is hit.
    static bool Raycast(Engine& engine, const Ray& ray, RayHit& hit, float maxDistance = kInfinity,
                        int layerMask = kDefaultHitLayers);
    static bool Raycast(Engine& engine, const Ray& ray, float maxDistance = kInfinity,
                        int layerMask = kDefaultHitLayers);
    // Every hit, nearest first.
    static std::vector<RayHit> FindHits(Engine& engine, const Ray& ray, float maxDistance = kInfinity,
                                        int layerMask = kDefaultHitLayers);
    // The same into a caller's buffer (no allocation once it is big enough); returns the count.
    static int RaycastInto(Engine& engine, const Ray& ray, std::vector<RayHit>& results,
                           float maxDistance = kInfinity, int layerMask = kDefaultHitLayers);
};

}  // namespace zelto
