/*
 * Registers the mesh renderer and its mesh name for scene files.
 */
#include "zelto/render/MeshRenderer.h"

#include "zelto/TypeRegistry.h"

namespace zelto {

ZELTO_COMPONENT(MeshRenderer, "MeshRenderer") {
    t.Base<Renderer>();
    t.Field("mesh", &MeshRenderer::mesh);
}

}  // namespace zelto
