#pragma once
// A collider made of a mesh's triangles: ray casts hit the nearest triangle
// facing either way, so a room's walls stop rays from inside and outside.

#include <optional>

#include "zelto/physics/Collider.h"
#include "zelto/render/MeshData.h"

namespace zelto {

class MeshShape : public Collider {
public:
    // Sets the mesh and works out its box, which rays are tested against first.
    void SetMesh(SharedMesh mesh);
    const SharedMesh& mesh() const { return mMesh; }

    std::optional<Intersection> Intersect(const Ray& ray, float maxDistance) const override;

private:
    SharedMesh mMesh;
    Vector3 mLo = Vector3::zero(), mHi = Vector3::zero();
};

}  // namespace zelto
