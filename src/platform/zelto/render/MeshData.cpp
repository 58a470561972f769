/*
 * Measures a mesh, checks that its arrays agree, and fills in normals or a part when they are
 * lacking. Check reports the first problem it meets as text and changes nothing.
 */
#include "zelto/render/MeshData.h"

#include <fmt/format.h>

namespace zelto {

void MeshData::BoxOf(Vector3& lo, Vector3& hi) const {
    if (positions.empty()) {
        lo = hi = Vector3::zero();
        return;
    }
    // Starting from a real position and not from zero keeps the origin out of the box of a mesh
    // that lies away from it.
    lo = hi = positions[0];
    for (const Vector3& p : positions) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
}

std::string MeshData::Check() const {
    if (indices.size() % 3 != 0) return fmt::format("{} indices is not a whole number of triangles", indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= positions.size())
            return fmt::format("index {} is {}, past the {} positions", i, indices[i], positions.size());
    if (!normals.empty() && normals.size() != positions.size())
        return fmt::format("{} normals for {} positions", normals.size(), positions.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const MeshPart& p = parts[i];
        // The sum is taken in 64 bits: in 32 bits, 4294967295 + 3 would wrap to 2 and pass.
        if (p.indexCount % 3 != 0 || uint64_t(p.firstIndex) + p.indexCount > indices.size())
            return fmt::format("the index run of material slot {} ({} indices from {}) lies outside the {} indices",
                               i, p.indexCount, p.firstIndex, indices.size());
    }
    return {};
}

void MeshData::ComputeNormals() {
    normals.assign(positions.size(), Vector3::zero());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Triangles with an index out of range are skipped, so this can run on data that Check
        // would reject.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // The cross product's length is twice the area: larger triangles weigh more.
        Vector3 n = Vector3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals) n = n.normalized();
}

void MeshData::EnsureOnePart() {
    // Existing parts are left alone, even if they cover only some of the indices.
    if (parts.empty() && !indices.empty()) parts.push_back(MeshPart{0, uint32_t(indices.size())});
}

}  // namespace zelto
