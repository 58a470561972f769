#pragma once
// The ground-plane chair. In preview it is see-through, follows the
// automatic hit point, turns to face the camera, and is drawn only in frames
// with a hit while device tracking is tracked-or-limited. Once placed on an
// anchor it is opaque and moves only by drags over the floor collider (and
// TouchHandler's twists and pinches).

#include <memory>
#include <string>
#include <vector>

#include "trekora/PlaneFinder.h"
#include "trekora/World.h"
#include "zelto/Component.h"
#include "zelto/Math.h"
#include "zelto/Object.h"
#include "zelto/SceneObject.h"
#include "zelto/render/Camera.h"
#include "zelto/render/Material.h"
#include "zelto/render/MeshRenderer.h"

class ProductPlacement : public zelto::SwitchableComponent {
public:
    static constexpr const char* RESOURCES_CHAIR_BODY = "ChairBody";
    static constexpr const char* RESOURCES_CHAIR_FRAME = "ChairFrame";
    static constexpr const char* RESOURCES_CHAIR_SHADOW = "ChairShadow";
    static constexpr const char* RESOURCES_CHAIR_BODY_TRANSPARENT = "ChairBodyTransparent";
    static constexpr const char* RESOURCES_CHAIR_FRAME_TRANSPARENT = "ChairFrameTransparent";
    static constexpr const char* RESOURCES_CHAIR_SHADOW_TRANSPARENT = "ChairShadowTransparent";
    static constexpr const char* GROUND_PLANE_NAME = "Emulator Ground Plane";
    static constexpr const char* FLOOR_NAME = "Floor";

    zelto::Ref<zelto::SceneObject> Chair;
    zelto::Ref<zelto::SceneObject> ChairShadow;
    zelto::Ref<zelto::SceneObject> TranslationIndicator;
    zelto::Ref<zelto::SceneObject> RotationIndicator;
    float ProductSize = 0.65f;  // 0.1 to 2.0

    bool GroundPlaneHitReceived() const { return mGroundPlaneHitReceived; }
    bool isPlaced() const { return mIsPlaced; }
    // (0.1, 0.1, 0.1) inside the editor, else ProductSize on each axis.
    zelto::Vector3 ProductScale() const;
    const std::string& floorName() const { return mFloorName; }

    void OnAutomaticHitTest(const trekora::SurfaceHit& result);
    void OnContentPlaced();
    void Reset();

    void OnStart() override;
    void OnUpdate() override;
    void OnLateUpdate() override;

    // The binding of the plane finder's automatic hit event.
    void OnAutomaticHitTestFrom(trekora::PlaneFinder* finder) {
        if (finder) OnAutomaticHitTest(finder->automaticHit());
    }

private:
    void SetupMaterials();
    void SetupFloor();
    void RotateTowardsCamera(zelto::SceneObject& augmentation);
    void EnablePreviewModeTransparency(bool previewEnabled);
    void SnapProductToMousePosition();

    bool mGroundPlaneHitReceived = false;
    zelto::Ref<zelto::MeshRenderer> mChairRenderer;
    zelto::Ref<zelto::MeshRenderer> mChairShadowRenderer;
    std::vector<std::shared_ptr<zelto::Material>> mChairMaterials;
    std::vector<std::shared_ptr<zelto::Material>> mChairMaterialsTransparent;
    std::shared_ptr<zelto::Material> mChairShadowMaterial;
    std::shared_ptr<zelto::Material> mChairShadowMaterialTransparent;
    zelto::Ref<zelto::Camera> mMainCamera;
    std::string mFloorName;
    zelto::Vector3 mOriginalChairScale = zelto::Vector3::one();
    bool mIsPlaced = false;
    int64_t mAutomaticHitTestFrameCount = 0;
    bool mPreviewShown = false;  // which materials are on, so they change only when that does
    bool mMaterialsSet = false;
};
