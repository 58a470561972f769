#pragma once
// Area targets made at run time from datasets on the device's storage, and
// the models of their rooms.
//
//   CreateAreaTarget: a new scene object with an AreaTargetObserver for the
//     target the dataset's description names, or none (with an error naming
//     the file) when the description is missing, unreadable or malformed,
//     does not name the target, or its data file is missing or fails its
//     size or checksum.
//   LoadMeshSetModel: the room's model (.3dt or .glb) as a scene object
//     under a parent, or none (with an error naming the file).
//   AreaTargetHandler: the default event handler of an area target: the
//     rendering, colliders and canvases of its content follow found and lost.

#include <filesystem>
#include <memory>
#include <string>

#include "trekora/ObserverEventHandler.h"
#include "trekora/TargetObservers.h"

namespace zelto {
class Engine;
class Material;
class SceneObject;
class Transform;
}  // namespace zelto

namespace trekora {

// Asking for external positions (the device reporting the target's pose
// from outside the engine) is not offered: such a request gives none.
AreaTargetObserver* CreateAreaTarget(zelto::Engine& engine, const std::filesystem::path& descriptionFile,
                                     const std::string& targetName, bool externalPositions);

// How a model path is read: as it is, or under the assets folder.
enum class StorageType { ABSOLUTE, ASSETS };

zelto::SceneObject* LoadMeshSetModel(zelto::Engine& engine, const std::string& datasetName, const std::string& path,
                                     zelto::Transform* parent, StorageType storage, bool withCollider,
                                     bool withOcclusion, std::shared_ptr<zelto::Material> material);

class AreaTargetHandler : public ObserverEventHandler {};

}  // namespace trekora
