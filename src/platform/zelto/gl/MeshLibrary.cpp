/*
 * Builds the built-in meshes (quads, box, sphere and ring) in code and keeps them by name, next to
 * meshes added later. The constructor fills the table, Find looks a mesh up and Add stores or
 * replaces one. Every generated triangle winds the same way: the cross product of its first two
 * edges points against the vertex normal. A new shape has to keep to that, or face culling would
 * treat it differently from the rest.
 */
#include "zelto/gl/MeshLibrary.h"

#include <cmath>

namespace zelto::gl {

namespace {
// Adds a rectangle centred on c with half-extents u and v, as four vertices of its own so that
// neighbouring faces keep separate normals. n is stored as given and should point opposite to u x
// v, as the box's +z face does with u = -x and v = +y.
void AddFace(MeshData& m, Vector3 c, Vector3 u, Vector3 v, Vector3 n) {
    const uint32_t base = uint32_t(m.vertices.size());
    m.vertices.push_back({c - u - v, n, {0, 0}});
    m.vertices.push_back({c + u - v, n, {1, 0}});
    m.vertices.push_back({c + u + v, n, {1, 1}});
    m.vertices.push_back({c - u + v, n, {0, 1}});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

MeshData Flattened(MeshData m) {
    // Quad in xy turned to lie on the ground (xz), facing up.
    for (auto& v : m.vertices) {
        v.position = {v.position.x, 0, v.position.y};
        v.normal = {0, 1, 0};
    }
    return m;
}

MeshData Scaled(MeshData m, float s) {
    for (auto& v : m.vertices) v.position = v.position * s;
    return m;
}
}  // namespace

MeshData MeshLibrary::MakeQuad() {
    MeshData m;
    AddFace(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    return m;
}

MeshData MeshLibrary::MakeBox() {
    MeshData m;
    const float h = 0.5f;
    AddFace(m, {0, 0, h}, {-h, 0, 0}, {0, h, 0}, {0, 0, 1});
    AddFace(m, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
    AddFace(m, {h, 0, 0}, {0, 0, h}, {0, h, 0}, {1, 0, 0});
    AddFace(m, {-h, 0, 0}, {0, 0, -h}, {0, h, 0}, {-1, 0, 0});
    AddFace(m, {0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
    AddFace(m, {0, -h, 0}, {h, 0, 0}, {0, 0, -h}, {0, -1, 0});
    return m;
}

// Unit-diameter sphere, from the top pole (r = 0) down. Each ring has segments + 1 vertices: the
// last repeats the first position with u = 1, so the texture does not run backwards across the
// seam. With 12 rings and 24 segments that is 13 * 25 = 325 vertices. Both counts must be at least
// 1.
MeshData MeshLibrary::MakeSphere(int rings, int segments) {
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        const float phi = float(M_PI) * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2.0f * float(M_PI) * float(s) / float(segments);
            Vector3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            m.vertices.push_back({n * 0.5f, n, {float(s) / float(segments), 1.0f - float(r) / float(rings)}});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // b lies directly below a on the next ring.
            const uint32_t a = uint32_t(r * (segments + 1) + s), b = a + uint32_t(segments + 1);
            for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m.indices.push_back(i);
        }
    return m;
}

// Flat ring on the ground, facing up. Vertices alternate inner and outer, so segment s starts at 2
// * s and shares its far pair with the next one.
MeshData MeshLibrary::MakeRing(float inner, float outer, int segments) {
    MeshData m;
    for (int s = 0; s <= segments; ++s) {
        const float t = 2.0f * float(M_PI) * float(s) / float(segments);
        const float c = std::cos(t), sn = std::sin(t);
        m.vertices.push_back({{c * inner, 0, sn * inner}, {0, 1, 0}, {float(s) / float(segments), 0}});
        m.vertices.push_back({{c * outer, 0, sn * outer}, {0, 1, 0}, {float(s) / float(segments), 1}});
    }
    for (int s = 0; s < segments; ++s) {
        const uint32_t a = uint32_t(2 * s);
        for (uint32_t i : {a, a + 1, a + 2, a + 2, a + 1, a + 3}) m.indices.push_back(i);
    }
    return m;
}

MeshLibrary::MeshLibrary() {
    mMeshes["Quad"] = MakeQuad();
    mMeshes["Plane"] = Scaled(Flattened(MakeQuad()), 10.0f);
    mMeshes["Box"] = MakeBox();
    mMeshes["Sphere"] = MakeSphere(12, 24);
    mMeshes["ShadowQuad"] = Flattened(MakeQuad());
    mMeshes["Reticle"] = MakeRing(0.4f, 0.5f, 48);
}

// Null when no mesh has that name.
const MeshData* MeshLibrary::Find(const std::string& name) const {
    auto it = mMeshes.find(name);
    return it == mMeshes.end() ? nullptr : &it->second;
}

void MeshLibrary::Add(const std::string& name, MeshData mesh) {
    auto& slot = mMeshes[name];
    // Read before the move overwrites the slot. The count carries on from the replaced mesh,
    // whatever version the new one brings, so the renderer sees the change and remakes its
    // buffers.
    const uint64_t version = slot.version + 1;
    slot = std::move(mesh);
    slot.version = version;
}

}  // namespace zelto::gl
