/*
 * Turns a tap or a given screen point into an upright pose in front of the AR camera. OnUpdate
 * feeds taps to PlaceAt, which keeps the previous pose when the engine, the device tracking or the
 * camera is not ready.
 */
#include "trekora/MidAirPlacer.h"

#include "trekora/ArCameraBehaviour.h"
#include "trekora/ArEngine.h"
#include "trekora/DevicePoseBehaviour.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

bool MidAirPlacer::PlaceAt(zelto::Vector2 screenPoint) {
    ArEngine& ar = ArEngine::Of(engine());
    if (!ar.IsRunning()) return false;
    const DevicePoseBehaviour* device = ar.devicePose();
    if (!device || !device->activeAndEnabled() || device->targetStatus().Status == Status::NO_POSE) return false;
    const ArCameraBehaviour* main = ar.arCamera();
    const zelto::Camera* camera = main ? main->camera() : nullptr;
    if (!camera) return false;
    const zelto::Ray ray = camera->RayThroughScreen(screenPoint);
    // Measured from the camera itself: the ray starts on the near plane.
    mPose.position = camera->transform().position() + ray.direction * Distance;
    // Upright, facing the way the camera looks; straight down or up keeps no heading.
    zelto::Vector3 heading = camera->transform().forward();
    // Leaves the level part of the view: forward (0, -0.6, 0.8) becomes (0, 0, 0.8) and normalizes
    // to (0, 0, 1). The limit 1e-8 is on the squared length, so a level part of about 1e-4 or
    // shorter gives the identity.
    heading.y = 0;
    mPose.rotation = heading.lengthSquared() > 1e-8f ? zelto::Quaternion::Facing(heading.normalized())
                                                    : zelto::Quaternion::identity();
    // Raised after both parts of the pose are written, since handlers read them through pose().
    OnMidAirHit.Invoke(this);
    return true;
}

void MidAirPlacer::OnUpdate() {
    if (auto tap = mTap.Update(engine())) PlaceAt(*tap);
}

}  // namespace trekora

using trekora::MidAirPlacer;

ZELTO_COMPONENT(MidAirPlacer, "MidAirPlacer") {
    t.Field("Distance", &MidAirPlacer::Distance);
    t.Field("OnMidAirHit", &MidAirPlacer::OnMidAirHit);
}
