/*
 * Casts world rays against a triangle mesh by moving each ray into the mesh's local space. SetMesh
 * stores the mesh with its bounding box; Intersect drops rays that miss the box, then tests the
 * triangles one by one and keeps the nearest hit. Only the winning normal is taken back to world
 * space.
 */
#include "zelto/physics/MeshShape.h"

#include <algorithm>

#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

void MeshShape::SetMesh(SharedMesh mesh) {
    mMesh = std::move(mesh);
    // The box is worked out only here, so positions changed later need another SetMesh. A null
    // mesh leaves the old box, which Intersect never reads.
    if (mMesh) mMesh->BoxOf(mLo, mHi);
}

namespace {
// Whether a local ray meets the box within [0, tMax].
bool MeetsBox(Vector3 o, Vector3 d, Vector3 lo, Vector3 hi, float tMax) {
    // Starting at 0 lets a ray that begins inside the box pass.
    float t0 = 0, t1 = tMax;
    for (int a = 0; a < 3; ++a) {
        // The ray runs parallel to these two faces: it stays between them all along or misses, and
        // 1 / d would be useless.
        if (math::Abs(d[a]) < 1e-12f) {
            if (o[a] < lo[a] || o[a] > hi[a]) return false;
            continue;
        }
        float inv = 1.0f / d[a];
        float n = (lo[a] - o[a]) * inv, f = (hi[a] - o[a]) * inv;
        if (n > f) std::swap(n, f);
        t0 = std::max(t0, n);
        t1 = std::min(t1, f);
        if (t0 > t1) return false;
    }
    return true;
}
}  // namespace

std::optional<Collider::Intersection> MeshShape::Intersect(const Ray& ray, float maxDistance) const {
    if (!mMesh || mMesh->indices.empty()) return std::nullopt;
    const Matrix4 toWorld = transform().toWorldMatrix();
    const Matrix4 toLocal = toWorld.inverse();
    Vector3 o = toLocal.ApplyToPoint(ray.origin);
    // Left unnormalised on purpose: at scale 2 a unit direction becomes 0.5 long, so t = 6 covers
    // 3 local units, which are 6 in the world.
    Vector3 d = toLocal.ApplyToDirection(ray.direction);
    // Local distances are measured along d as it is; world distance = t * |d_world| = t (ray.direction is unit).
    float localMax = maxDistance;
    if (!MeetsBox(o, d, mLo, mHi, localMax)) return std::nullopt;

    const auto& p = mMesh->positions;
    const auto& idx = mMesh->indices;
    float best = localMax;
    bool hit = false;
    Vector3 bestNormal;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        // Moller and Trumbore's test, both faces.
        const Vector3 a = p[idx[i]], b = p[idx[i + 1]], c = p[idx[i + 2]];
        const Vector3 e1 = b - a, e2 = c - a;
        const Vector3 h = Vector3::Cross(d, e2);
        const float det = Vector3::Dot(e1, h);
        // The ray is parallel to the triangle, or the triangle has no area.
        if (math::Abs(det) < 1e-12f) continue;
        const float inv = 1.0f / det;
        const Vector3 s = o - a;
        const float u = Vector3::Dot(s, h) * inv;
        if (u < 0 || u > 1) continue;
        const Vector3 q = Vector3::Cross(s, e1);
        const float v = Vector3::Dot(d, q) * inv;
        if (v < 0 || u + v > 1) continue;
        const float t = Vector3::Dot(e2, q) * inv;
        if (t < 0 || t > best) continue;
        best = t;
        hit = true;
        Vector3 n = Vector3::Cross(e1, e2);
        // The cross product's side depends on the winding; a normal pointing along the ray is
        // turned round to face its origin.
        bestNormal = Vector3::Dot(n, d) > 0 ? n * -1.0f : n;  // the face the ray meets
    }
    if (!hit) return std::nullopt;
    // Normals go to world space with the inverse transpose.
    Vector3 wn{toLocal(0, 0) * bestNormal.x + toLocal(1, 0) * bestNormal.y + toLocal(2, 0) * bestNormal.z,
               toLocal(0, 1) * bestNormal.x + toLocal(1, 1) * bestNormal.y + toLocal(2, 1) * bestNormal.z,
               toLocal(0, 2) * bestNormal.x + toLocal(1, 2) * bestNormal.y + toLocal(2, 2) * bestNormal.z};
    return Intersection{best, wn.normalized()};
}

ZELTO_COMPONENT(MeshShape, "MeshShape") { t.Operation("SetEnabled", &MeshShape::SetEnabled); }

}  // namespace zelto
