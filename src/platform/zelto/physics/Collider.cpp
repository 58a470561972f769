#include "zelto/physics/Collider.h"

#include <algorithm>

#include "zelto/GameObject.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

namespace {
std::vector<Collider*>& Live() {
    static std::vector<Collider*> colliders;
    return colliders;
}

// A world ray in the shape's local space; the distance scale maps local lengths back.
Ray ToLocal(const Transform& t, const Ray& ray, float& worldPerLocal) {
    Matrix4x4 w2l = t.worldToLocalMatrix();
    Vector3 o = w2l.MultiplyPoint3x4(ray.origin);
    Vector3 d = w2l.MultiplyVector(ray.direction);
    float len = d.magnitude();
    worldPerLocal = len > 0 ? 1.0f / len : 0.0f;
    Ray r;
    r.origin = o;
    r.direction = len > 0 ? d / len : Vector3::forward();
    return r;
}

Vector3 NormalToWorld(const Transform& t, Vector3 localNormal) {
    // Normals transform with the inverse transpose.
    Matrix4x4 w2l = t.worldToLocalMatrix();
    Vector3 n{w2l(0, 0) * localNormal.x + w2l(1, 0) * localNormal.y + w2l(2, 0) * localNormal.z,
              w2l(0, 1) * localNormal.x + w2l(1, 1) * localNormal.y + w2l(2, 1) * localNormal.z,
              w2l(0, 2) * localNormal.x + w2l(1, 2) * localNormal.y + w2l(2, 2) * localNormal.z};
    return n.normalized();
}
}  // namespace

Collider::~Collider() { std::erase(Live(), this); }

void Collider::OnEnable() {
    auto& l = Live();
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}
void Collider::OnDisable() { std::erase(Live(), this); }
const std::vector<Collider*>& Collider::All() { return Live(); }

std::optional<Collider::Intersection> BoxCollider::Intersect(const Ray& ray, float maxDistance) const {
    float scale = 0;
    Ray r = ToLocal(transform(), ray, scale);
    if (scale <= 0) return std::nullopt;
    Vector3 half = Vector3::Scale(size, {0.5f, 0.5f, 0.5f});
    Vector3 lo = center - Vector3{Mathf::Abs(half.x), Mathf::Abs(half.y), Mathf::Abs(half.z)};
    Vector3 hi = center + Vector3{Mathf::Abs(half.x), Mathf::Abs(half.y), Mathf::Abs(half.z)};
    // Slabs; a flat box (size 0 on an axis) is still hit on its face.
    float tmin = -Mathf::Infinity, tmax = Mathf::Infinity;
    int axisIn = -1;
    float signIn = 0;
    for (int a = 0; a < 3; ++a) {
        float o = r.origin[a], d = r.direction[a];
        if (Mathf::Abs(d) < 1e-12f) {
            if (o < lo[a] || o > hi[a]) return std::nullopt;
            continue;
        }
        float t1 = (lo[a] - o) / d, t2 = (hi[a] - o) / d;
        float s = d > 0 ? -1.0f : 1.0f;  // the face met first faces the ray
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            axisIn = a;
            signIn = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return std::nullopt;
    }
    if (tmax < 0) return std::nullopt;
    // A ray starting inside the box does not hit it, as with the engine's casts.
    if (tmin < 0) return std::nullopt;
    float dist = tmin * scale;
    if (dist > maxDistance) return std::nullopt;
    Vector3 ln = Vector3::zero();
    if (axisIn >= 0) ln[axisIn] = signIn;
    return Intersection{dist, NormalToWorld(transform(), ln)};
}

std::optional<Collider::Intersection> SphereCollider::Intersect(const Ray& ray, float maxDistance) const {
    // The engine scales a sphere by the largest axis of the object's scale.
    Vector3 s = transform().lossyScale();
    float worldRadius = radius * std::max({Mathf::Abs(s.x), Mathf::Abs(s.y), Mathf::Abs(s.z)});
    Vector3 c = transform().TransformPoint(center);
    Vector3 oc = ray.origin - c;
    float b = Vector3::Dot(oc, ray.direction);
    float cc = oc.sqrMagnitude() - worldRadius * worldRadius;
    if (cc <= 0) return std::nullopt;  // starts inside
    float disc = b * b - cc;
    if (disc < 0) return std::nullopt;
    float t = -b - Mathf::Sqrt(disc);
    if (t < 0 || t > maxDistance) return std::nullopt;
    Vector3 p = ray.GetPoint(t);
    return Intersection{t, (p - c).normalized()};
}

ZELTO_COMPONENT(BoxCollider, "BoxCollider") {
    t.Field("center", &BoxCollider::center);
    t.Field("size", &BoxCollider::size);
    t.Field("isTrigger", &BoxCollider::isTrigger);
    t.Operation("SetEnabled", &BoxCollider::SetEnabled);
}

ZELTO_COMPONENT(SphereCollider, "SphereCollider") {
    t.Field("center", &SphereCollider::center);
    t.Field("radius", &SphereCollider::radius);
    t.Field("isTrigger", &SphereCollider::isTrigger);
    t.Operation("SetEnabled", &SphereCollider::SetEnabled);
}

}  // namespace zelto
