/*
 * Turns an area dataset or a room's model file into live scene objects. CreateAreaTarget checks
 * the description and then the data file beside it, and creates the scene object once both have
 * passed, so a refused dataset leaves nothing in the scene. LoadMeshSetModel brings both file
 * kinds to one ModelData and hands it to the same builder. Failures give a null pointer, with the
 * fault in the log.
 */
#include "trekora/AreaTargets.h"

#include <fmt/format.h>

#include "trekora/AreaDataset.h"
#include "trekora/ArEngine.h"
#include "zelto/Application.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/ModelFile.h"

namespace trekora {

AreaTargetObserver* CreateAreaTarget(zelto::Engine& engine, const std::filesystem::path& descriptionFile,
                                     const std::string& targetName, bool externalPositions) {
    if (externalPositions) {
        zelto::Log::Error(fmt::format("{}: area target '{}': external positions are not offered",
                                      descriptionFile.string(), targetName));
        return nullptr;
    }
    std::string error;
    auto description = ReadAreaDescription(descriptionFile, targetName, error);
    if (description) {
        // An empty string means the data passed. A failed check drops the description, so read
        // faults and data faults share the one error exit below.
        error = CheckAreaData(descriptionFile.parent_path(), *description);
        if (!error.empty()) description.reset();
    }
    if (!description) {
        zelto::Log::Error(error);
        return nullptr;
    }
    zelto::SceneObject* go = engine.CreateSceneObject(targetName);
    auto* observer = go->Attach<AreaTargetObserver>();
    // The name must be set before ObserverRenamed, since the engine binds the observer to its
    // target by that name.
    observer->TargetName = targetName;
    observer->BoundingBox = description->bounds;
    ArEngine::Of(engine).ObserverRenamed();  // bind it to the session's target of that name
    return observer;
}

zelto::SceneObject* LoadMeshSetModel(zelto::Engine& engine, const std::string& datasetName, const std::string& path,
                                     zelto::Transform* parent, StorageType storage, bool withCollider,
                                     bool withOcclusion, std::shared_ptr<zelto::Material> material) {
    std::filesystem::path file = path;
    if (storage == StorageType::ASSETS) file = std::filesystem::path(zelto::Application::Of(engine).assetsFolder()) / path;
    const std::string ext = file.extension().string();
    std::optional<zelto::ModelData> model;
    // The match is exact and case-sensitive: "room.GLB" is refused, not read as .glb.
    if (ext == ".3dt") {
        std::string error;
        auto mesh = ReadTriangleFile(file, error);
        if (!mesh) {
            zelto::Log::Error(error);
            return nullptr;
        }
        model.emplace();
        // The single mesh is wrapped as a one-mesh model, so BuildModelObject treats it like a
        // .glb.
        model->meshes.push_back(std::make_shared<zelto::MeshData>(std::move(*mesh)));
    } else if (ext == ".glb") {
        model = zelto::LoadModelFile(file);  // logs its own fault
        if (!model) return nullptr;
    } else {
        zelto::Log::Error(fmt::format("{}: cannot load the model: only .3dt and .glb files are read", file.string()));
        return nullptr;
    }
    return zelto::BuildModelObject(engine, *model, datasetName + "_Model", parent, withCollider, withOcclusion,
                                   std::move(material));
}

ZELTO_COMPONENT(AreaTargetHandler, "AreaTargetHandler") { t.Base<ObserverEventHandler>(); }

}  // namespace trekora
