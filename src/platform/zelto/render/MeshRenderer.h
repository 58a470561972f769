#pragma once
// A renderer of a mesh: the mesh's name for scene files, and its data when
// it was made at run time (a loaded model).

#include <string>

#include "zelto/render/MeshData.h"
#include "zelto/render/Renderer.h"

namespace zelto {

class MeshRenderer : public Renderer {
public:
    // The name of the mesh drawn, for scene files and tests.
    std::string mesh;
    // The vertices and triangles drawn; none for a mesh known only by name.
    SharedMesh meshData;
    // Drawn only into depth, hiding what lies behind it (a room's occlusion model).
    bool depthOnly = false;
};

}  // namespace zelto
