#pragma once
// Mesh data: vertex positions and normals, triangle indices, and the parts
// (runs of indices) that each take a material slot of their renderer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zelto/Math.h"

namespace zelto {

// A run of triangle indices drawn with one material slot.
struct MeshPart {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;  // a multiple of 3
};

class MeshData {
public:
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;  // empty, or one per position
    std::vector<uint32_t> indices;  // three per triangle
    std::vector<MeshPart> parts;

    size_t triangleCount() const { return indices.size() / 3; }
    // Smallest box holding every position (zero size when there are none).
    void BoxOf(Vector3& lo, Vector3& hi) const;
    // Empty when the data is whole: indices in range and a multiple of
    // three, normals one per position, parts inside the indices; else why not.
    std::string Check() const;
    // Area-weighted vertex normals from the triangles.
    void ComputeNormals();
    // One part covering every index, when none is given.
    void EnsureOnePart();
};

using SharedMesh = std::shared_ptr<const MeshData>;

}  // namespace zelto
