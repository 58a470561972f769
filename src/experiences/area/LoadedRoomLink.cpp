/*
 * Polls the loader each frame and compares its target, tracking state and line length with the
 * values last seen, so that mesh builds, found and lost calls and log lines happen only on a
 * change. A new target is handled before its pose and status are read.
 */
#include "experiences/area/LoadedRoomLink.h"

#include <fmt/format.h>

#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"
#include "zelto/nav/PathAgent.h"
#include "zelto/render/MeshRenderer.h"

void LoadedRoomLink::OnCreate() {
    // Must be saved before OnUpdate first moves the frame. NavMeshManager adds a saved position of
    // its own, and the two must be equal for mesh and path to share one space.
    if (RoomFrame) mOriginalPosition = RoomFrame->position();
}

void LoadedRoomLink::BuildNavigation(trekora::AreaTargetObserver& target) {
    // A vertex goes from mesh to world to the target's frame, then by the offset. With an original
    // position of (1, 0, 0), a point at (2, 0, 0) in the target's frame lands at (3, 0, 0),
    // wherever the target stands.
    std::vector<std::pair<zelto::SharedMesh, zelto::Matrix4>> meshes;
    // Navigation space: the target's own frame, moved by the frame's original position.
    const zelto::Matrix4 toNavigation = zelto::Matrix4::Translate(mOriginalPosition) * target.transform().toLocalMatrix();
    for (zelto::MeshRenderer* r : target.FindAllInSubtree<zelto::MeshRenderer>(true))
        if (r->meshData) meshes.emplace_back(r->meshData, toNavigation * r->transform().toWorldMatrix());
    std::string error;
    auto mesh = zelto::NavigationMesh::Build(meshes, Settings, error);
    if (!mesh) zelto::Log::Error("No navigation mesh for " + target.TargetName + ": " + error);
    // Assigned after a failed build too, so the previous room's mesh does not remain in use.
    zelto::NavigationWorld::Of(engine()).mesh = std::move(mesh);
}

void LoadedRoomLink::OnUpdate() {
    if (!Loader || !RoomFrame || !Navigation) return;
    trekora::AreaTargetObserver* target = Loader->areaTarget();
    if (target != mTarget.get()) {
        mTarget = target;
        if (target) BuildNavigation(*target);
        else zelto::NavigationWorld::Of(engine()).mesh.reset();
    }
    // Starting from false makes an unload report a lost target, if it was found before.
    bool found = false;
    if (target) {
        RoomFrame->SetPose(target->transform().position(), target->transform().rotation());
        const trekora::Status s = target->targetStatus().Status;
        found = s == trekora::Status::TRACKED || s == trekora::Status::EXTENDED_TRACKED || s == trekora::Status::LIMITED;
    }
    if (found != mFound) {
        mFound = found;
        if (found) Navigation->OnAreaTargetFound();
        else Navigation->OnAreaTargetLost();
    }
    zelto::LineRenderer* line = Navigation->NavigationLine.get();
    // A hidden line counts as 0 points. The last count starts at -1, so the first pass logs even a
    // 0.
    const int points = line && line->enabled() ? line->pointCount() : 0;
    if (points != mShownPoints) {
        mShownPoints = points;
        zelto::Log::Info(fmt::format("Navigation line: {} points", points));
    }
}

ZELTO_COMPONENT(LoadedRoomLink, "LoadedRoomLink") {
    t.Field("Loader", &LoadedRoomLink::Loader);
    t.Field("RoomFrame", &LoadedRoomLink::RoomFrame);
    t.Field("Navigation", &LoadedRoomLink::Navigation);
    t.Field("Settings", &LoadedRoomLink::Settings);
}
