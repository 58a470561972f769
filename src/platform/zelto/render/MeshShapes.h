#pragma once
// Simple meshes made in code: boxes and flat rectangles, wound so that their
// faces' normals (by the right-hand rule) point outward, or inward for the
// inside of a room.

#include <string>

#include "zelto/render/MeshData.h"

namespace zelto {

// Adds the six faces of a box to `mesh` (twelve triangles), as one part.
void AddBox(MeshData& mesh, Vector3 center, Vector3 size, bool facingIn = false);
// Adds a level rectangle at height y, facing up, as one part.
void AddFloor(MeshData& mesh, float xMin, float zMin, float xMax, float zMax, float y);

MeshData BoxMesh(std::string name, Vector3 center, Vector3 size, bool facingIn = false);

}  // namespace zelto
