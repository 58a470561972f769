#pragma once
// Models from glTF 2.0 binary files (.glb), read through tinygltf. The file's
// bytes come through ReadDataFile (limit limits::kModelFileBytes), its JSON
// chunk is checked by the strict JSON reader first, and every accessor is
// checked against its buffer before it is read, so a malformed or huge file
// gives one error naming the file, never a crash. Only triangles are taken;
// node transforms are applied to the vertices, so each mesh of the file
// stands in the model's own space. Images and external buffers are never
// loaded: a model names no other file.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zelto/render/MeshData.h"

namespace zelto {

class Engine;
class Material;
class SceneObject;
class Transform;

struct ModelData {
    std::vector<SharedMesh> meshes;  // one per mesh use in the scene's nodes
};

// At most this many vertices and indices in one model, whatever the file size.
inline constexpr size_t MODEL_MAX_VERTICES = 4u << 20;
inline constexpr size_t MODEL_MAX_INDICES = 12u << 20;

// The model in a file, or none after logging "FILE: cannot load the model: REASON".
std::optional<ModelData> LoadModelFile(const std::filesystem::path& file);
// The same from bytes in memory; `name` names them in the message, which goes
// to `error` instead of the log.
std::optional<ModelData> ParseModelBytes(std::string_view bytes, const std::string& name, std::string& error);

// A scene object named `name` under `parent` holding one child per mesh, each
// with a mesh renderer (with `material`, drawn depth-only when `depthOnly`)
// and, when `withColliders`, a mesh collider.
SceneObject* BuildModelObject(Engine& engine, const ModelData& model, std::string name, Transform* parent,
                              bool withColliders, bool depthOnly, std::shared_ptr<Material> material);

}  // namespace zelto
