/*
 * Moves a chair between a preview and a placed state, with mIsPlaced deciding what each step does.
 * In preview, automatic hits set its position and OnUpdate() turns it; OnContentPlaced() ends
 * this, and from then on OnUpdate() handles the indicators and drags. Reset() leads back to
 * preview. Each hit stores its frame number, which OnLateUpdate() compares with the current frame
 * to tell whether the ground was hit, so hits must arrive before the late step.
 */
#include "experiences/placement/ProductPlacement.h"

#include "experiences/placement/TargetStatusExtension.h"
#include "experiences/placement/TouchHandler.h"
#include "trekora/ArCameraBehaviour.h"
#include "trekora/ArEngine.h"
#include "trekora/DevicePoseBehaviour.h"
#include "zelto/Application.h"
#include "zelto/AssetStore.h"
#include "zelto/Input.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"
#include "zelto/physics/Collider.h"
#include "zelto/physics/Physics.h"
#include "zelto/ui/EventSystem.h"

ZELTO_COMPONENT(ProductPlacement, "ProductPlacement") {
    t.Field("Chair", &ProductPlacement::Chair);
    t.Field("ChairShadow", &ProductPlacement::ChairShadow);
    t.Field("TranslationIndicator", &ProductPlacement::TranslationIndicator);
    t.Field("RotationIndicator", &ProductPlacement::RotationIndicator);
    t.Field("ProductSize", &ProductPlacement::ProductSize);
    t.Operation("OnAutomaticHitTest", &ProductPlacement::OnAutomaticHitTestFrom);
    t.Operation("OnContentPlaced", &ProductPlacement::OnContentPlaced);
    t.Operation("Reset", &ProductPlacement::Reset);
}

namespace {
// A selected UI element means the touch belongs to the interface, so the chair must not react to
// it.
bool UiHoldsSelection(zelto::Engine& engine) {
    zelto::EventSystem* events = zelto::EventSystem::current(engine);
    return events && events->selection() != nullptr;
}

// Called every frame, so it acts only on a real change.
void SetActive(zelto::SceneObject* object, bool active) {
    if (object && object->selfActive() != active) object->SetActive(active);
}
}  // namespace

zelto::Vector3 ProductPlacement::ProductScale() const {
    if (zelto::Application::Of(engine()).inEditor()) return {0.1f, 0.1f, 0.1f};
    return {ProductSize, ProductSize, ProductSize};
}

void ProductPlacement::OnStart() {
    zelto::SceneObject* chair = Chair.get();
    zelto::SceneObject* shadow = ChairShadow.get();
    if (!chair || !shadow) {
        zelto::Log::Error("ProductPlacement on '" + sceneObject().name() + "' needs its Chair and ChairShadow.");
        // Without both objects the component switches itself off before any set-up is done.
        SetEnabled(false);
        return;
    }
    trekora::ArCameraBehaviour* main = trekora::ArCameraBehaviour::Instance(engine());
    mMainCamera = main ? main->camera() : nullptr;
    mChairRenderer = chair->FindComponent<zelto::MeshRenderer>();
    mChairShadowRenderer = shadow->FindComponent<zelto::MeshRenderer>();
    SetupMaterials();
    SetupFloor();
    // The scale must be saved before Reset(), which overwrites it and computes from the saved
    // value.
    mOriginalChairScale = chair->transform().localScale;
    Reset();
}

void ProductPlacement::SetupMaterials() {
    zelto::AssetStore& store = zelto::AssetStore::Of(engine());
    // Both lists name the body first and the frame second, so a switch between them keeps each
    // material in its slot.
    mChairMaterials = {store.Load<zelto::Material>(RESOURCES_CHAIR_BODY),
                       store.Load<zelto::Material>(RESOURCES_CHAIR_FRAME)};
    mChairMaterialsTransparent = {store.Load<zelto::Material>(RESOURCES_CHAIR_BODY_TRANSPARENT),
                                  store.Load<zelto::Material>(RESOURCES_CHAIR_FRAME_TRANSPARENT)};
    mChairShadowMaterial = store.Load<zelto::Material>(RESOURCES_CHAIR_SHADOW);
    mChairShadowMaterialTransparent = store.Load<zelto::Material>(RESOURCES_CHAIR_SHADOW_TRANSPARENT);
}

void ProductPlacement::SetupFloor() {
    // Inside the editor the engine's emulated ground is the floor.
    if (zelto::Application::Of(engine()).inEditor()) {
        // The name is all that SnapProductToMousePosition() uses to recognise the floor, so it
        // must match the object's name exactly.
        mFloorName = GROUND_PLANE_NAME;
        return;
    }
    mFloorName = FLOOR_NAME;
    zelto::SceneObject* floor = engine().CreateSceneObject(FLOOR_NAME);
    auto* box = floor->Attach<zelto::BoxShape>();
    // A flat sheet, 100 by 100 with no height, for the drag rays to hit.
    box->size = {100, 0, 100};
    // Under the chair's own parent, the floor moves along with whatever carries the chair.
    floor->transform().SetParent(Chair->transform().parent(), true);
    floor->transform().SetPose(zelto::Vector3::zero(), zelto::Quaternion::identity());
    floor->transform().localScale = zelto::Vector3::one();
}

void ProductPlacement::Reset() {
    zelto::SceneObject* chair = Chair.get();
    if (!chair) return;
    chair->transform().localPosition = zelto::Vector3::zero();
    chair->transform().SetLocalEulerAngles(zelto::Vector3::zero());
    // Always scaled from the saved original, so resets do not add up: with an original of 1 and a
    // ProductSize of 0.65, a second reset gives 0.65 again, not 0.4225.
    chair->transform().localScale = zelto::Vector3::Scale(mOriginalChairScale, ProductScale());
    // The next OnUpdate() sees this and brings back the see-through materials and hides the
    // indicators.
    mIsPlaced = false;
}

void ProductPlacement::OnAutomaticHitTest(const trekora::SurfaceHit& result) {
    // Recorded even when the chair is placed, because GroundPlaneHitReceived() is still read then.
    mAutomaticHitTestFrameCount = engine().frame();
    if (!mIsPlaced)
        if (zelto::SceneObject* chair = Chair.get()) chair->transform().SetPosition(result.position);
}

void ProductPlacement::OnContentPlaced() {
    zelto::Log::Info("OnContentPlaced() called.");
    zelto::SceneObject* chair = Chair.get();
    if (!chair) return;
    // The chair goes to its parent's origin first, since the turn below is computed from its new
    // position.
    chair->transform().localPosition = zelto::Vector3::zero();
    RotateTowardsCamera(*chair);
    mIsPlaced = true;
}

void ProductPlacement::RotateTowardsCamera(zelto::SceneObject& augmentation) {
    zelto::Camera* camera = mMainCamera.get();
    if (!camera) return;
    zelto::Vector3 d = camera->transform().position() - augmentation.transform().position();
    // Dropping the height keeps the chair upright: with the camera at (1, 1.5, 2) and the chair at
    // the origin, it faces along (1, 0, 2).
    d.y = 0;
    // Straight above the chair there is no direction to face: the last yaw stays.
    if (d.lengthSquared() < 1e-10f) return;
    augmentation.transform().SetRotation(zelto::Quaternion::Facing(d, zelto::Vector3::up()));
}

void ProductPlacement::EnablePreviewModeTransparency(bool previewEnabled) {
    // mMaterialsSet lets the first call through even when the wanted state equals the initial
    // value of mPreviewShown.
    if (mMaterialsSet && mPreviewShown == previewEnabled) return;  // no copies of the lists each frame
    mMaterialsSet = true;
    mPreviewShown = previewEnabled;
    if (zelto::MeshRenderer* chair = mChairRenderer.get())
        chair->SetSlotMaterials(previewEnabled ? mChairMaterialsTransparent : mChairMaterials);
    if (zelto::MeshRenderer* shadow = mChairShadowRenderer.get())
        shadow->SetSlotMaterial(previewEnabled ? mChairShadowMaterialTransparent : mChairShadowMaterial);
}

void ProductPlacement::OnUpdate() {
    // Runs before the early return so that the materials follow the state in both modes.
    EnablePreviewModeTransparency(!mIsPlaced);
    if (!mIsPlaced) {
        if (zelto::SceneObject* chair = Chair.get()) RotateTowardsCamera(*chair);
        SetActive(RotationIndicator.get(), false);
        SetActive(TranslationIndicator.get(), false);
        return;
    }
    zelto::Engine& e = engine();
    // Exactly two fingers; a third hides the indicator again.
    SetActive(RotationIndicator.get(), zelto::Input::Of(e).fingerCount() == 2);
    SetActive(TranslationIndicator.get(),
              (TouchHandler::sIsSingleFingerDragging(e) || TouchHandler::sIsSingleFingerStationary(e)) &&
                  !UiHoldsSelection(e));
    SnapProductToMousePosition();
}

// Casts a ray from the pointer into the scene and moves the chair to where it meets the floor. If
// the ray misses, or reports an object with another name, the chair stays where it is.
void ProductPlacement::SnapProductToMousePosition() {
    zelto::Engine& e = engine();
    if (UiHoldsSelection(e)) return;
    // The editor has a mouse instead of touches, so a held button counts as a drag there.
    const bool editorMouse = zelto::Application::Of(e).inEditor() && zelto::Input::Of(e).PointerHeld(0);
    if (!TouchHandler::sIsSingleFingerDragging(e) && !editorMouse) return;
    zelto::Camera* camera = mMainCamera.get();
    zelto::SceneObject* chair = Chair.get();
    if (!camera || !chair) return;
    // On a device the pointer is the touch; the mouse only inside the editor.
    const zelto::Input& input = zelto::Input::Of(e);
    const zelto::Vector2 pointer =
        input.fingerCount() > 0 ? input.TouchAt(0).position : zelto::Vector2::From(input.pointerPosition());
    const zelto::Ray ray = camera->RayThroughScreen(pointer);
    zelto::RayHit hit;
    if (!zelto::Physics::Raycast(e, ray, hit)) return;
    zelto::SceneObject* hitObject = hit.sceneObject();
    if (hitObject && hitObject->name() == mFloorName) chair->transform().SetPosition(hit.point);
}

void ProductPlacement::OnLateUpdate() {
    // A hit in frame 120 makes this true in frame 120 and false in 121 unless a new one arrives.
    // It is updated before the early return because GroundPlaneUI needs it for a placed chair too.
    mGroundPlaneHitReceived = mAutomaticHitTestFrameCount == engine().frame();
    // From here on the step is for the preview; it leaves the visibility of a placed chair alone.
    if (mIsPlaced) return;
    const trekora::DevicePoseBehaviour* device = trekora::ArEngine::Of(engine()).devicePose();
    const bool visible = device && TargetStatusExtension::IsTrackedOrLimited(device->targetStatus()) &&
                         mGroundPlaneHitReceived;
    if (zelto::MeshRenderer* chair = mChairRenderer.get()) chair->SetEnabled(visible);
    if (zelto::MeshRenderer* shadow = mChairShadowRenderer.get()) shadow->SetEnabled(visible);
}
