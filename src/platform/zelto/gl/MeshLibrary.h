#pragma once
// Meshes the renderer can draw, by the name a mesh renderer gives: the
// built-in primitives, and any a loader adds (models, area meshes).

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "zelto/Math.h"

namespace zelto::gl {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles
    uint64_t version = 0;  // bumped by whoever changes the data, so the GPU copy follows
};

class MeshLibrary {
public:
    // Starts with the primitives: "Quad" (1 x 1 in the xy plane, facing -z), "Plane" (10 x 10 in xz),
    // "Box" (1 x 1 x 1), "Sphere" (diameter 1), "ShadowQuad" (a quad on the ground), "Reticle" (a flat ring).
    MeshLibrary();
    const MeshData* Find(const std::string& name) const;
    void Add(const std::string& name, MeshData mesh);

    static MeshData MakeQuad();
    static MeshData MakeBox();
    static MeshData MakeSphere(int rings, int segments);
    static MeshData MakeRing(float inner, float outer, int segments);

private:
    std::unordered_map<std::string, MeshData> mMeshes;
};

}  // namespace zelto::gl
