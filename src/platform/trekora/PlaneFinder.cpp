/*
 * Casts screen points into the AR engine's world and keeps the centre result apart from the tap
 * result. Both go through CastFromScreen, which holds the readiness checks. OnUpdate handles the
 * centre first, so when both hit in one frame the automatic event precedes the interactive one.
 */
#include "trekora/PlaneFinder.h"

#include "trekora/ArCameraBehaviour.h"
#include "trekora/ArEngine.h"
#include "trekora/DevicePoseBehaviour.h"
#include "zelto/Application.h"
#include "zelto/Screen.h"
#include "zelto/TypeRegistry.h"
#include "zelto/physics/Collider.h"

namespace trekora {

bool PlaneFinder::CastFromScreen(zelto::Vector2 screenPoint, SurfaceHit& hit) const {
    ArEngine& ar = ArEngine::Of(engine());
    if (!ar.IsRunning()) return false;
    const DevicePoseBehaviour* device = ar.devicePose();
    if (!device || !device->activeAndEnabled() || device->targetStatus().Status == Status::NO_POSE) return false;
    const ArCameraBehaviour* main = ar.arCamera();
    const zelto::Camera* camera = main ? main->camera() : nullptr;
    if (!camera) return false;
    return ar.world().HitTest(camera->RayThroughScreen(screenPoint), hit);
}

bool PlaneFinder::PerformHitTest(zelto::Vector2 screenPoint) {
    // When the readiness checks fail, the cast returns before writing, so the earlier interactive
    // hit stays.
    if (!CastFromScreen(screenPoint, mInteractiveHit)) return false;
    OnInteractiveHitTest.Invoke(this);
    return true;
}

void PlaneFinder::OnStart() {
    if (!zelto::Application::Of(engine()).inEditor()) return;
    zelto::SceneObject* ground = engine().CreateSceneObject(EMULATOR_GROUND_NAME);
    auto* box = ground->Attach<zelto::BoxShape>();
    // Zero height makes the box a flat sheet, 100 by 100 along x and z.
    box->size = {100, 0, 100};
}

void PlaneFinder::OnUpdate() {
    const zelto::Screen& screen = zelto::Screen::Of(engine());
    // A 1920 by 1080 screen gives (960, 540).
    const zelto::Vector2 centre{screen.width() * 0.5f, screen.height() * 0.5f};
    if (CastFromScreen(centre, mAutomaticHit)) {
        // The frame number and the indicator are updated before the event, so handlers find them
        // matching the new hit. Without a hit both stay as they were.
        mAutomaticHitFrame = engine().frame();
        if (zelto::SceneObject* indicator = SurfaceIndicator.get())
            indicator->transform().SetPose(mAutomaticHit.position, mAutomaticHit.rotation);
        OnAutomaticHitTest.Invoke(this);
    }
    // Independent of the centre cast: a tap is tested even when the centre meets no plane.
    if (auto tap = mTap.Update(engine())) PerformHitTest(*tap);
}

}  // namespace trekora

using trekora::PlaneFinder;

ZELTO_COMPONENT(PlaneFinder, "PlaneFinder") {
    t.Field("SurfaceIndicator", &PlaneFinder::SurfaceIndicator);
    t.Field("OnAutomaticHitTest", &PlaneFinder::OnAutomaticHitTest);
    t.Field("OnInteractiveHitTest", &PlaneFinder::OnInteractiveHitTest);
}
