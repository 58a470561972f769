/*
 * Keeps the path agent at the camera's place in navigation space and draws the agent's path back
 * in the world as a line. Navigation space is the area target's frame shifted by its original
 * position, so paths stay valid while tracking moves the room. The line shows only with a target
 * found and a destination set, and hides close to that destination.
 */
#include "experiences/area/NavMeshManager.h"

#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"

bool NavMeshManager::Configured() {
    if (AreaTargetTransform && ArCameraTransform && NavigationAgent && NavigationLine) return true;
    // The check runs every frame, so the flag keeps the error to a single line.
    if (!mReported) {
        mReported = true;
        zelto::Log::Error("NavMeshManager on '" + sceneObject().name() +
                          "' needs AreaTargetTransform, ArCameraTransform, NavigationAgent and NavigationLine.");
    }
    return false;
}

void NavMeshManager::OnCreate() {
    if (AreaTargetTransform) mAreaTargetOriginalPosition = AreaTargetTransform->position();
}

zelto::Vector3 NavMeshManager::ToNavigation(zelto::Vector3 world) const {
    // With an original position of (1, 0, 0) and the unrotated, unscaled frame now at (5, 0, 0),
    // world (7, 0, 0) is local (2, 0, 0) and becomes (3, 0, 0). ToWorld undoes the same steps in
    // reverse.
    return AreaTargetTransform->PointToLocal(world) + mAreaTargetOriginalPosition;
}

zelto::Vector3 NavMeshManager::ToWorld(zelto::Vector3 navigation) const {
    return AreaTargetTransform->PointToWorld(navigation - mAreaTargetOriginalPosition);
}

void NavMeshManager::OnUpdate() {
    if (!Configured()) return;
    zelto::PathAgent& agent = *NavigationAgent;
    zelto::LineRenderer& line = *NavigationLine;
    agent.transform().localPosition = ToNavigation(ArCameraTransform->position());

    bool show = mHasFoundAreaTarget && mCurrentDestination.has_value();
    // Both points are in navigation space. The destination is kept, so the line returns when the
    // user walks away again.
    if (show && zelto::Vector3::Distance(agent.position(), *mCurrentDestination) < DISTANCE_THRESHOLD) show = false;
    line.SetEnabled(show);

    // While a path is being computed the line keeps its last points. Otherwise the corners are
    // converted anew each frame, as the frame may have moved.
    if (show && !agent.IsComputingPath()) {
        const auto& corners = agent.corners();
        mPoints.resize(corners.size());
        for (size_t i = 0; i < corners.size(); ++i) mPoints[i] = ToWorld(corners[i]);
        line.AssignPositions(mPoints.data(), int(mPoints.size()));
    }
}

void NavMeshManager::NavigateTo(zelto::Transform* destinationTransform) {
    if (!Configured()) return;
    if (!destinationTransform) {
        zelto::Log::Error("NavMeshManager on '" + sceneObject().name() + "': NavigateTo needs a destination.");
        return;
    }
    // Converted once, at the call: the goal follows the room, but not a destination that later
    // moves within it.
    const zelto::Vector3 d = ToNavigation(destinationTransform->position());
    mCurrentDestination = d;
    NavigationAgent->GoTo(d);
}

ZELTO_COMPONENT(NavMeshManager, "NavMeshManager") {
    t.Field("AreaTargetTransform", &NavMeshManager::AreaTargetTransform);
    t.Field("ArCameraTransform", &NavMeshManager::ArCameraTransform);
    t.Field("NavigationAgent", &NavMeshManager::NavigationAgent);
    t.Field("NavigationLine", &NavMeshManager::NavigationLine);
    t.Operation("NavigateTo", &NavMeshManager::NavigateTo);
    t.Operation("OnAreaTargetFound", &NavMeshManager::OnAreaTargetFound);
    t.Operation("OnAreaTargetLost", &NavMeshManager::OnAreaTargetLost);
}
