/*
 * Builds the engine's navigation mesh from a model file or from scene meshes, and keeps agents'
 * paths on it up to date. WalkableArea puts its result into the one NavigationWorld of the engine,
 * so the last successful build serves every agent. A PathAgent only stores its destination in
 * GoTo; the corners are found later, in OnLateUpdate.
 */
#include "zelto/nav/PathAgent.h"

#include <fmt/format.h>

#include "zelto/Application.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/MeshRenderer.h"
#include "zelto/render/ModelFile.h"

namespace zelto {

// Creates the world on first use, so areas and agents may ask for it in any order.
NavigationWorld& NavigationWorld::Of(Engine& engine) {
    if (NavigationWorld* w = engine.Get<NavigationWorld>()) return *w;
    return engine.Set(std::make_shared<NavigationWorld>());
}

// A named model file takes precedence over the meshes in the subtree. The shared mesh is replaced
// only after a successful build, so a failure leaves the earlier one in use.
bool WalkableArea::Build() {
    std::vector<std::pair<SharedMesh, Matrix4>> meshes;
    std::string source;
    if (!modelFile.empty()) {
        const std::filesystem::path file = std::filesystem::path(Application::Of(engine()).assetsFolder()) / modelFile;
        source = file.string();
        auto model = LoadModelFile(file);
        if (!model) return false;  // the loader logged the file and its fault
        // The model has no place in the scene of its own, so this object's transform places all
        // its meshes.
        const Matrix4 place = transform().toWorldMatrix();
        for (const SharedMesh& m : model->meshes) meshes.emplace_back(m, place);
    } else {
        source = "the meshes under " + sceneObject().name();
        for (MeshRenderer* r : FindAllInSubtree<MeshRenderer>(true))
            if (r->meshData) meshes.emplace_back(r->meshData, r->transform().toWorldMatrix());
    }
    std::string error;
    auto mesh = NavigationMesh::Build(meshes, settings, error);
    if (!mesh) {
        Log::Error(fmt::format("WalkableArea {}: no navigation mesh from {}: {}", sceneObject().name(), source, error));
        return false;
    }
    NavigationWorld::Of(engine()).mesh = std::move(mesh);
    return true;
}

Vector3 PathAgent::position() const { return transform().position(); }

// Until the next OnLateUpdate the corners still belong to the earlier path, which mComputing
// shows. Clearing mWarned lets the new destination log its own warning.
void PathAgent::GoTo(Vector3 destination) {
    mDestination = destination;
    mComputing = true;
    mWarned = false;
}

// Searches again on each call while a destination is set, so the path follows an agent that moves
// or a mesh that is rebuilt.
void PathAgent::OnLateUpdate() {
    if (!mDestination) return;
    mComputing = false;
    const auto& mesh = NavigationWorld::Of(engine()).mesh;
    const Vector3 d = *mDestination;
    auto warn = [&](const std::string& why) {
        // A failing search would otherwise log on each update; one warning is given per GoTo.
        if (mWarned) return;
        mWarned = true;
        Log::Warning(fmt::format("PathAgent {}: no path to ({:.2f}, {:.2f}, {:.2f}): {}", sceneObject().name(), d.x,
                                 d.y, d.z, why));
    };
    if (!mesh) {
        // FindCorners clears the corners itself, but it is not reached here, and an old path must
        // not remain.
        mCorners.clear();
        warn("there is no navigation mesh");
        return;
    }
    switch (mesh->FindCorners(position(), d, mCorners)) {
        case NavigationMesh::PathResult::Found: break;
        case NavigationMesh::PathResult::EndOffMesh: warn("the destination is not on the navigation mesh"); break;
        case NavigationMesh::PathResult::StartOffMesh: {
            const Vector3 p = position();
            warn(fmt::format("the agent stands off the navigation mesh, at ({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z));
            break;
        }
    }
}

// A setting added to the struct needs its own line here to be registered.
ZELTO_RECORD(NavigationSettings, "NavigationSettings") {
    t.Field("cellSize", &NavigationSettings::cellSize);
    t.Field("cellHeight", &NavigationSettings::cellHeight);
    t.Field("agentHeight", &NavigationSettings::agentHeight);
    t.Field("agentRadius", &NavigationSettings::agentRadius);
    t.Field("maxClimb", &NavigationSettings::maxClimb);
    t.Field("maxSlope", &NavigationSettings::maxSlope);
    t.Field("searchExtent", &NavigationSettings::searchExtent);
}

ZELTO_COMPONENT(WalkableArea, "WalkableArea") {
    t.Field("modelFile", &WalkableArea::modelFile);
    t.Field("settings", &WalkableArea::settings);
    t.Operation("Rebuild", &WalkableArea::Rebuild);
}

// No fields are registered: the destination is given at run time through GoTo.
ZELTO_COMPONENT(PathAgent, "PathAgent") {}

}  // namespace zelto
