#pragma once
// Writes meshes as a glTF 2.0 binary file (.glb): one node and one mesh per
// MeshData, each part a triangle primitive with positions, normals and
// 32-bit indices. The dataset generator and the tests make their models here.

#include <string>
#include <vector>

#include "zelto/render/MeshData.h"

namespace zelto {

std::string WriteModelBytes(const std::vector<MeshData>& meshes);

}  // namespace zelto
