/*
 * Builds boxes and flat rectangles by appending quads to a mesh, then records the indices just
 * added as one part. Several shapes can share a mesh, each with its own part.
 */
#include "zelto/render/MeshShapes.h"

namespace zelto {

namespace {
// A quad a-b-c-d, counter-clockwise seen from the side its normal points to.
void AddQuad(MeshData& mesh, Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    // Every quad gets four vertices of its own, so faces meeting at an edge keep separate flat
    // normals.
    const uint32_t base = uint32_t(mesh.positions.size());
    const Vector3 n = Vector3::Cross(b - a, c - a).normalized();
    for (Vector3 p : {a, b, c, d}) {
        mesh.positions.push_back(p);
        mesh.normals.push_back(n);
    }
    // With 8 positions already present, the two triangles are 8, 9, 10 and 8, 10, 11.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
}

// The caller must take `first` before adding quads, as the part runs from there to the current
// end.
void ClosePart(MeshData& mesh, uint32_t first) {
    mesh.parts.push_back(MeshPart{first, uint32_t(mesh.indices.size()) - first});
}
}  // namespace

void AddBox(MeshData& mesh, Vector3 c, Vector3 s, bool facingIn) {
    const uint32_t first = uint32_t(mesh.indices.size());
    const Vector3 h = s * 0.5f;
    const float x0 = c.x - h.x, x1 = c.x + h.x, y0 = c.y - h.y, y1 = c.y + h.y, z0 = c.z - h.z, z1 = c.z + h.z;
    auto quad = [&](Vector3 a, Vector3 b, Vector3 cc, Vector3 d) {
        // Reversing the corner order flips both the winding and the computed normal.
        if (facingIn) AddQuad(mesh, d, cc, b, a);
        else AddQuad(mesh, a, b, cc, d);
    };
    quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0});  // top, +y
    quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});  // bottom, -y
    quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});  // +x
    quad({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0});  // -x
    quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});  // +z
    quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0});  // -z
    ClosePart(mesh, first);
}

void AddFloor(MeshData& mesh, float xMin, float zMin, float xMax, float zMax, float y) {
    const uint32_t first = uint32_t(mesh.indices.size());
    // The normal points up only while xMin < xMax and zMin < zMax; swapping one pair turns it
    // down.
    AddQuad(mesh, {xMin, y, zMin}, {xMin, y, zMax}, {xMax, y, zMax}, {xMax, y, zMin});
    ClosePart(mesh, first);
}

MeshData BoxMesh(std::string name, Vector3 center, Vector3 size, bool facingIn) {
    MeshData m;
    m.name = std::move(name);
    AddBox(m, center, size, facingIn);
    return m;
}

}  // namespace zelto
