#pragma once
// The ground-plane instruction line, the screen reticle and the surface
// indicator, worked out afresh after every frame's updates from the hit, the
// device status, the anchor's tracking and pinch scaling.
//
// Late-step order: this component's late step runs after ProductPlacement's
// (the scene lists it later, and late steps run in the order components
// were created), so it reads the GroundPlaneHitReceived of the same frame.

#include <vector>

#include "trekora/PlaneFinder.h"
#include "zelto/render/Renderer.h"
#include "zelto/ui/Canvas.h"
#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/Text.h"

class DevicePoseManager;
class ProductPlacement;
class TouchHandler;

class GroundPlaneUI : public zelto::SwitchableComponent {
public:
    static constexpr const char* CHAIR_PLACEMENT_HINT = "Tap to place Chair";
    static constexpr const char* CHAIR_CONTROLS_WITH_PINCH =
        "\u2022 Touch and drag to move Chair\n\u2022 Two fingers to rotate or pinch to scale";
    static constexpr const char* CHAIR_CONTROLS_WITHOUT_PINCH =
        "\u2022 Touch and drag to move Chair\n\u2022 Two fingers to rotate";
    static constexpr const char* POINT_DEVICE_TO_GROUND_HINT = "Point device towards ground";
    static constexpr const char* MOVE_TO_ANOTHER_PLACE_HINT = "Move to get better tracking for placing an anchor";

    zelto::Ref<zelto::TextGraphic> Instructions;
    zelto::Ref<zelto::CanvasGroup> ScreenReticle;

    void OnAnchorFound() { mIsAnchorTracking = true; }
    void OnAnchorLost() { mIsAnchorTracking = false; }
    bool isAnchorTracking() const { return mIsAnchorTracking; }

    void OnStart() override;
    void OnLateUpdate() override;

private:
    bool SurfaceIndicatorVisibilityConditionsMet() const;
    void SetSurfaceIndicatorVisible(bool visible);

    zelto::Ref<DevicePoseManager> mDevicePoseManager;
    zelto::Ref<ProductPlacement> mProductPlacement;
    zelto::Ref<TouchHandler> mTouchHandler;
    zelto::Ref<trekora::PlaneFinder> mPlaneFinder;
    bool mIsAnchorTracking = false;
    std::vector<zelto::Canvas*> mCanvases;
    std::vector<zelto::Renderer*> mRenderers;
};
