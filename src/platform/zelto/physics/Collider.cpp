#include "zelto/physics/Collider.h"

#include <algorithm>

#include "zelto/EnabledList.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

namespace {
// A world ray in the shape's local space; the distance scale maps local lengths back.
Ray ToLocal(const Transform& t, const Ray& ray, float& worldPerLocal) {
    Matrix4 w2l = t.toLocalMatrix();
    Vector3 o = w2l.ApplyToPoint(ray.origin);
    Vector3 d = w2l.ApplyToDirection(ray.direction);
    float len = d.length();
    worldPerLocal = len > 0 ? 1.0f / len : 0.0f;
    Ray r;
    r.origin = o;
    r.direction = len > 0 ? d / len : Vector3::forward();
    return r;
}

Vector3 NormalToWorld(const Transform& t, Vector3 localNormal) {
    // Normals transform with the inverse transpose.
    Matrix4 w2l = t.toLocalMatrix();
    Vector3 n{w2l(0, 0) * localNormal.x + w2l(1, 0) * localNormal.y + w2l(2, 0) * localNormal.z,
              w2l(0, 1) * localNormal.x + w2l(1, 1) * localNormal.y + w2l(2, 1) * localNormal.z,
              w2l(0, 2) * localNormal.x + w2l(1, 2) * localNormal.y + w2l(2, 2) * localNormal.z};
    return n.normalized();
}
}  // namespace

void Collider::OnEnable() { EnabledList<Collider>::Of(engine()).Add(this); }
void Collider::OnDisable() { EnabledList<Collider>::Of(engine()).Remove(this); }
const std::vector<Collider*>& Collider::All(Engine& engine) { return EnabledList<Collider>::Of(engine).items(); }

std::optional<Collider::Intersection> BoxShape::Intersect(const Ray& ray, float maxDistance) const {
    float scale = 0;
    Ray r = ToLocal(transform(), ray, scale);
    if (scale <= 0) return std::nullopt;
    Vector3 half = Vector3::Scale(size, {0.5f, 0.5f, 0.5f});
    Vector3 lo = center - Vector3{math::Abs(half.x), math::Abs(half.y), math::Abs(half.z)};
    Vector3 hi = center + Vector3{math::Abs(half.x), math::Abs(half.y), math::Abs(half.z)};
    // Slabs; a flat box (size 0 on an axis) is still hit on its face.
    float tmin = -math::Infinity, tmax = math::Infinity;
    int axisIn = -1;
    float signIn = 0;
    for (int a = 0; a < 3; ++a) {
        float o = r.origin[a], d = r.direction[a];
        if (math::Abs(d) < 1e-12f) {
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
    // A ray starting inside the box does not hit it: casts report surfaces met from outside.
    if (tmin < 0) return std::nullopt;
    float dist = tmin * scale;
    if (dist > maxDistance) return std::nullopt;
    Vector3 ln = Vector3::zero();
    if (axisIn >= 0) ln[axisIn] = signIn;
    return Intersection{dist, NormalToWorld(transform(), ln)};
}

std::optional<Collider::Intersection> SphereShape::Intersect(const Ray& ray, float maxDistance) const {
    // A sphere stays round: it scales by the largest axis of the object's scale.
    Vector3 s = transform().approxScale();
    float worldRadius = radius * std::max({math::Abs(s.x), math::Abs(s.y), math::Abs(s.z)});
    Vector3 c = transform().PointToWorld(center);
    Vector3 oc = ray.origin - c;
    float b = Vector3::Dot(oc, ray.direction);
    float cc = oc.lengthSquared() - worldRadius * worldRadius;
    if (cc <= 0) return std::nullopt;  // starts inside
    float disc = b * b - cc;
    if (disc < 0) return std::nullopt;
    float t = -b - math::Sqrt(disc);
    if (t < 0 || t > maxDistance) return std::nullopt;
    Vector3 p = ray.PointAt(t);
    return Intersection{t, (p - c).normalized()};
}

ZELTO_COMPONENT(BoxShape, "BoxShape") {
    t.Field("center", &BoxShape::center);
    t.Field("size", &BoxShape::size);
    t.Operation("SetEnabled", &BoxShape::SetEnabled);
}

ZELTO_COMPONENT(SphereShape, "SphereShape") {
    t.Field("center", &SphereShape::center);
    t.Field("radius", &SphereShape::radius);
    t.Operation("SetEnabled", &SphereShape::SetEnabled);
}

}  // namespace zelto
