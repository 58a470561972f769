/*
 * Works out the whole placement display in the late step from state that other components hold.
 * OnStart() looks those components up once; OnLateUpdate() then picks one instruction and a
 * reticle opacity by priority, and switches the surface indicator by a separate test. The only
 * input kept here is the anchor flag, which OnAnchorFound() and OnAnchorLost() set.
 */
#include "experiences/placement/GroundPlaneUI.h"

#include "experiences/placement/DevicePoseManager.h"
#include "experiences/placement/ProductPlacement.h"
#include "experiences/placement/TargetStatusExtension.h"
#include "experiences/placement/TouchHandler.h"
#include "zelto/Input.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Renderer.h"
#include "zelto/ui/Canvas.h"

ZELTO_COMPONENT(GroundPlaneUI, "GroundPlaneUI") {
    t.Field("Instructions", &GroundPlaneUI::Instructions);
    t.Field("ScreenReticle", &GroundPlaneUI::ScreenReticle);
    t.Operation("OnAnchorFound", &GroundPlaneUI::OnAnchorFound);
    t.Operation("OnAnchorLost", &GroundPlaneUI::OnAnchorLost);
}

// Any of these may be missing from a scene, so each use checks its reference first.
void GroundPlaneUI::OnStart() {
    mDevicePoseManager = engine().FindFirst<DevicePoseManager>();
    mPlaneFinder = engine().FindFirst<trekora::PlaneFinder>();
    mProductPlacement = engine().FindFirst<ProductPlacement>();
    mTouchHandler = engine().FindFirst<TouchHandler>();
}

// A missing manager or placement counts as not met. A finger on the screen also hides the
// indicator.
bool GroundPlaneUI::SurfaceIndicatorVisibilityConditionsMet() const {
    const DevicePoseManager* manager = mDevicePoseManager.get();
    const ProductPlacement* placement = mProductPlacement.get();
    return manager && placement && TargetStatusExtension::IsTrackedOrLimited(manager->TargetStatus) &&
           placement->GroundPlaneHitReceived() && zelto::Input::Of(engine()).fingerCount() == 0;
}

// Switches the canvases and renderers rather than the indicator object itself. The raw pointers
// are gathered anew on each call, so none from an earlier frame is used after its component has
// gone.
void GroundPlaneUI::SetSurfaceIndicatorVisible(bool visible) {
    trekora::PlaneFinder* finder = mPlaneFinder.get();
    zelto::SceneObject* indicator = finder ? finder->SurfaceIndicator.get() : nullptr;
    if (!indicator) return;
    // Into kept lists: the late step of a steady frame allocates nothing.
    mCanvases.clear();
    mRenderers.clear();
    indicator->FindAllInSubtree<zelto::Canvas>(mCanvases, true);
    indicator->FindAllInSubtree<zelto::Renderer>(mRenderers, true);
    for (zelto::Canvas* canvas : mCanvases) canvas->SetEnabled(visible);
    for (zelto::Renderer* renderer : mRenderers) renderer->SetEnabled(visible);
}

void GroundPlaneUI::OnLateUpdate() {
    const ProductPlacement* placement = mProductPlacement.get();
    const DevicePoseManager* manager = mDevicePoseManager.get();
    const bool hit = placement && placement->GroundPlaneHitReceived();
    const bool good = manager && TargetStatusExtension::IsTrackedAndNormal(manager->TargetStatus);
    const TouchHandler* touch = mTouchHandler.get();
    const bool pinch = touch && touch->EnablePinchScaling;

    const char* text = nullptr;
    float alpha = -1;  // below 0: unchanged
    // The order is the priority: a missing hit wins even over a tracked anchor, and poor tracking
    // wins over both placement texts.
    if (!hit) {
        text = POINT_DEVICE_TO_GROUND_HINT;
        alpha = 1;
    } else if (!good) {
        // Alpha stays at -1 here, so the reticle keeps its last opacity: 1 after a frame without a
        // hit, 0 after a good one.
        text = MOVE_TO_ANOTHER_PLACE_HINT;
    } else if (!mIsAnchorTracking) {
        text = CHAIR_PLACEMENT_HINT;
        alpha = 0;
    } else {
        text = pinch ? CHAIR_CONTROLS_WITH_PINCH : CHAIR_CONTROLS_WITHOUT_PINCH;
        alpha = 0;
    }
    // The text is set only when it differs, so a steady frame leaves the text graphic alone.
    if (zelto::TextGraphic* instructions = Instructions.get(); instructions && instructions->text != text)
        instructions->SetText(text);
    if (zelto::CanvasGroup* reticle = ScreenReticle.get(); reticle && alpha >= 0) reticle->alpha = alpha;
    SetSurfaceIndicatorVisible(SurfaceIndicatorVisibilityConditionsMet());
}
