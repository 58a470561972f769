#pragma once
// The plane finder: hit tests against the planes the engine has detected.
// Each frame it casts the ray through the screen centre (the automatic hit
// test); a tap casts the ray through the tapped point (the interactive hit
// test). A ray that meets no plane gives no hit. Hits need the engine to run
// with device tracking on and some device pose (any status but NO_POSE): the
// rays come from the AR camera, which only the device's tracking places.
//
// Both events pass the finder; its automaticHit() and interactiveHit() hold
// the results. The surface indicator, when given, sits at the last automatic
// hit; what shows it is the app's choice.
//
// Inside the editor the engine also lays an emulated ground at the world's
// origin, a flat collider named EMULATOR_GROUND_NAME, for the app's own ray casts.

#include "trekora/TapGesture.h"
#include "trekora/World.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"
#include "zelto/SceneObject.h"

namespace trekora {

class PlaneFinder : public zelto::SwitchableComponent {
public:
    static constexpr const char* EMULATOR_GROUND_NAME = "Emulator Ground Plane";

    zelto::Ref<zelto::SceneObject> SurfaceIndicator;
    zelto::Event<PlaneFinder*> OnAutomaticHitTest;
    zelto::Event<PlaneFinder*> OnInteractiveHitTest;

    const SurfaceHit& automaticHit() const { return mAutomaticHit; }
    const SurfaceHit& interactiveHit() const { return mInteractiveHit; }
    // The frame of the last automatic hit (-1 before one).
    int64_t automaticHitFrame() const { return mAutomaticHitFrame; }

    // The interactive hit test at a screen point; raises OnInteractiveHitTest on a hit.
    bool PerformHitTest(zelto::Vector2 screenPoint);
    // The ray cast alone, without events: false when the engine cannot cast or nothing is hit.
    bool CastFromScreen(zelto::Vector2 screenPoint, SurfaceHit& hit) const;

    void OnStart() override;
    void OnUpdate() override;

private:
    SurfaceHit mAutomaticHit;
    SurfaceHit mInteractiveHit;
    int64_t mAutomaticHitFrame = -1;
    TapGesture mTap;
};

}  // namespace trekora
