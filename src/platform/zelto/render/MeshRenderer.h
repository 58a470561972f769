#pragma once
// A renderer of a mesh (the mesh itself is scene data the renderer does not need yet).

#include <string>

#include "zelto/render/Renderer.h"

namespace zelto {

class MeshRenderer : public Renderer {
public:
    // The name of the mesh drawn, for scene files and tests.
    std::string mesh;
};

}  // namespace zelto
