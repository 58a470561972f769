// The ground-plane scene's chair and instructions, and the mid-air
// instruction, on sessions given as text: preview and placed states, drags
// over the floor, the indicators, the hint table and the late-step order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "experiences/placement/GroundPlaneUI.h"
#include "experiences/placement/MidAirUI.h"
#include "experiences/placement/PlacementTestSupport.h"
#include "experiences/placement/ProductPlacement.h"
#include "experiences/placement/TouchHandler.h"
#include "framework/DeviceObserverSettings.h"
#include "trekora/ArCameraBehaviour.h"
#include "trekora/PlaneFinder.h"
#include "zelto/Application.h"
#include "zelto/Input.h"
#include "zelto/physics/Collider.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/EventSystem.h"

using zelto::FingerPhase;
using zelto::Touch;
using zelto::Vector2;
using zelto::Vector3;

namespace {

// The camera 1.4 m up, looking 45 degrees down; tracking limited at first,
// the floor from 1 s, tracking normal from 2 s.
constexpr const char* SESSION = R"(
    {"t": 0, "device": {"status": "LIMITED", "info": "UNKNOWN"}, "camera": [0, 1.4, 0, 0.3826834, 0, 0, 0.9238795]},
    {"t": 1, "planes": {"Floor": {"pose": [0, 0, 1.5, 0, 0, 0, 1], "extent": [8, 8]}}},
    {"t": 2, "device": {"status": "TRACKED", "info": "NORMAL"}})";

// Place taps here and the chair drags start here. With the session's camera, the ray through the
// screen centre meets the floor at z = 1.4.
const Vector2 CENTRE{540, 1200};

// Each test starts in the same session and picks its stage by time: before 1 s there is no floor,
// from 1 s a floor with limited tracking, from 2 s normal tracking, in which a tap can place the
// chair.
class GroundPlaneTest : public placementtest::PlacementTest {
protected:
    void SetUp() override { Open("3-GroundPlane", "", SESSION); }

    ProductPlacement* placement() { return engine.FindFirst<ProductPlacement>(); }
    zelto::SceneObject* chair() { return Find("GroundPlaneStage/Chair"); }
    bool IndicatorDrawn() { return Drawn("SurfaceIndicator"); }
    float ReticleAlpha() { return Find("PlacementCanvas/ScreenReticle")->FindComponent<zelto::CanvasGroup>()->alpha; }
    bool Active(const char* path) { return Find(path)->activeInTree(); }
    // Where the ray through a screen point meets the floor.
    Vector3 FloorPoint(Vector2 screen) {
        // The floor lies at y = 0, so the distance along the ray is the height divided by the rate
        // of descent. From 1.4 up with direction.y = -0.7071 that is about 1.98, which reaches z =
        // 1.4. The ray must point downwards: a level one would divide by zero.
        const zelto::Ray ray = trekora::ArCameraBehaviour::Instance(engine)->camera()->RayThroughScreen(screen);
        return ray.PointAt(-ray.origin.y / ray.direction.y);
    }
    // The touches are set before the frames run, so the first of these frames already sees them.
    void Touches(std::vector<Touch> touches, int frames = 1) {
        input().SetTouches(std::move(touches));
        Frames(frames, DT);
    }
    void Place() {
        PlayTo(2.0);
        input().Tap(CENTRE);
        Frames(3, DT);  // press, lift (placed), the anchor's first report
        // A failure here ends Place alone; the calling test carries on.
        ASSERT_TRUE(placement()->isPlaced());
    }
    // One finger down at `from`, moved to `to`, held there.
    void DragTo(Vector2 from, Vector2 to) {
        Touches({{0, from, {}, FingerPhase::Down}});
        Touches({{0, to, to - from, FingerPhase::Moving}});
    }
};

TEST_F(GroundPlaneTest, WithoutAHitThePreviewIsNotDrawnAndTheUserIsToldToPointAtTheGround) {
    PlayTo(0.5);
    EXPECT_FALSE(placement()->GroundPlaneHitReceived());
    EXPECT_FALSE(Drawn("GroundPlaneStage/Chair"));
    EXPECT_FALSE(Drawn("GroundPlaneStage/Chair/ChairShadow"));
    EXPECT_FALSE(IndicatorDrawn());
    EXPECT_EQ(Instructions(), "Point device towards ground");
    EXPECT_FLOAT_EQ(ReticleAlpha(), 1.0f);
}

TEST_F(GroundPlaneTest, AHitWithLimitedTrackingDrawsTheSeeThroughPreviewAndKeepsTheReticle) {
    PlayTo(0.9);
    // A value that is neither the 1 of no hit nor the 0 of normal tracking. Finding it unchanged
    // later shows that this stage leaves the reticle alone instead of writing its own value.
    Find("PlacementCanvas/ScreenReticle")->FindComponent<zelto::CanvasGroup>()->alpha = 0.37f;
    PlayTo(1.0);  // the frame of the first hit: the instructions see it in the same frame
    EXPECT_TRUE(placement()->GroundPlaneHitReceived());
    EXPECT_TRUE(Drawn("GroundPlaneStage/Chair"));
    EXPECT_TRUE(Drawn("GroundPlaneStage/Chair/ChairShadow"));
    EXPECT_EQ(Instructions(), "Move to get better tracking for placing an anchor");
    EXPECT_FLOAT_EQ(ReticleAlpha(), 0.37f);
    const auto* renderer = chair()->FindComponent<zelto::MeshRenderer>();
    // Asserted because the two lines below index into the list.
    ASSERT_EQ(renderer->slotMaterials().size(), 2u);
    EXPECT_EQ(renderer->slotMaterials()[0]->name, "ChairBodyTransparent");
    EXPECT_EQ(renderer->slotMaterials()[1]->name, "ChairFrameTransparent");
    EXPECT_EQ(Find("GroundPlaneStage/Chair/ChairShadow")->FindComponent<zelto::MeshRenderer>()->slotMaterial()->name,
              "ChairShadowTransparent");
    // Looking 45 degrees down from 1.4 m, the centre ray lands 1.4 m ahead. The floor's own pose
    // is at z = 1.5, so the tolerance also tells the hit point from the centre of the plane.
    const Vector3 at = chair()->transform().position();
    EXPECT_NEAR(at.y, 0.0f, 1e-4f);
    EXPECT_NEAR(at.z, 1.4f, 1e-3f) << "at the automatic hit under the screen centre";
}

TEST_F(GroundPlaneTest, TheSurfaceIndicatorHidesWhileAnyFingerTouches) {
    PlayTo(2.0);
    EXPECT_EQ(Instructions(), "Tap to place Chair");
    EXPECT_FLOAT_EQ(ReticleAlpha(), 0.0f);
    EXPECT_TRUE(IndicatorDrawn());
    // The touch is far from the screen centre on purpose: where the finger lies must not matter to
    // the indicator.
    Touches({{0, {100, 100}, {}, FingerPhase::Down}});
    EXPECT_FALSE(IndicatorDrawn());
    Touches({{0, {100, 100}, {}, FingerPhase::Lifted}}, 2);
    EXPECT_TRUE(IndicatorDrawn());
}

TEST_F(GroundPlaneTest, ATapPlacesTheOpaqueChairFacingTheCameraAndTheHintsFollowPinchScaling) {
    Place();
    EXPECT_TRUE(log->Contains("OnContentPlaced() called."));
    EXPECT_EQ(chair()->FindComponent<zelto::MeshRenderer>()->slotMaterials()[0]->name, "ChairBody");
    // Placing moves the stage to the hit and leaves the chair at the stage's origin, hence a zero
    // local position here and z = 1.4 for the stage below.
    EXPECT_NEAR(chair()->transform().localPosition.length(), 0.0f, 1e-6f) << "at the anchor's origin";
    EXPECT_NEAR(Find("GroundPlaneStage")->transform().position().z, 1.4f, 1e-3f);
    // The camera stands at z = 0 and the chair at z = 1.4, so facing the camera takes a half turn
    // from +z.
    EXPECT_NEAR(chair()->transform().eulerAngles().y, 180.0f, 1e-2f) << "facing the camera behind it";
    EXPECT_EQ(Instructions(), GroundPlaneUI::CHAIR_CONTROLS_WITHOUT_PINCH);

    // Builds n touches in a row, 150 apart from x = 100, with ids 0 to n - 1. The same ids in the
    // Down and Lifted calls make them the same fingers.
    auto fingers = [](int n, FingerPhase phase) {
        std::vector<Touch> t;
        for (int i = 0; i < n; ++i) t.push_back({i, {100.0f + 150 * i, 300}, {}, phase});
        return t;
    };
    // Six fingers switch pinch scaling on and five switch it off. The first text is read after the
    // lift, so the setting must outlast the touch.
    Touches(fingers(6, FingerPhase::Down));
    Touches(fingers(6, FingerPhase::Lifted), 2);
    EXPECT_EQ(Instructions(), GroundPlaneUI::CHAIR_CONTROLS_WITH_PINCH);
    Touches(fingers(5, FingerPhase::Down));
    EXPECT_EQ(Instructions(), GroundPlaneUI::CHAIR_CONTROLS_WITHOUT_PINCH) << "in the next frame";
}

TEST_F(GroundPlaneTest, APlacedChairFollowsADragOverTheFloorToThePointUnderTheFinger) {
    Place();
    const Vector2 to{700, 900};
    DragTo(CENTRE, to);
    // Worked out from the camera's present pose; the session holds the camera still, so it is the
    // same ray the drag used.
    const Vector3 expected = FloorPoint(to);
    EXPECT_NEAR((chair()->transform().position() - expected).length(), 0.0f, 1e-3f);
    EXPECT_TRUE(Active("GroundPlaneStage/Chair/TranslationIndicator"));
    EXPECT_FALSE(Active("GroundPlaneStage/Chair/RotationIndicator"));
    EXPECT_FALSE(placement()->GroundPlaneHitReceived() && IndicatorDrawn()) << "a finger hides the indicator";
}

// Two separate reasons for the chair to stay, each tried with a drag that would otherwise move it.
// The position before both is the reference, so a move in the first half would show in the second
// as well.
TEST_F(GroundPlaneTest, NoMoveWhileAControlHoldsTheSelectionOrAnotherColliderIsHitFirst) {
    Place();
    const Vector3 before = chair()->transform().position();
    // A drag that starts on a button: the button holds the selection.
    std::string error;
    const auto button = zelto::Input::ScreenPointOf(engine, "OptionsPanel/OptionsButton", error);
    ASSERT_TRUE(button) << error;
    DragTo(*button, *button + Vector2{100, -300});
    // Proves that the button did take the selection; without that, a chair at rest would say
    // nothing about the rule.
    ASSERT_NE(zelto::EventSystem::current(engine)->selection(), nullptr);
    EXPECT_NEAR((chair()->transform().position() - before).length(), 0.0f, 1e-6f);
    EXPECT_FALSE(Active("GroundPlaneStage/Chair/TranslationIndicator"));
    // Ends the first finger, because the next drag begins with a new press of the same id.
    Touches({{0, *button + Vector2{100, -300}, {}, FingerPhase::Cancelled}}, 2);

    // With the selection cleared, the box is the one obstacle left for the second drag.
    zelto::EventSystem::current(engine)->SetSelection(nullptr);
    auto* box = engine.CreateSceneObject("Box")->Attach<zelto::BoxShape>();
    // Set 0.2 above the floor point under the finger, so a ray from the camera overhead reaches
    // the box before the floor. The drag to the same point moves the chair in the test without a
    // box.
    box->transform().SetPosition(FloorPoint({700, 900}) + Vector3{0, 0.2f, 0});
    box->size = {0.5f, 0.1f, 0.5f};
    DragTo(CENTRE, {700, 900});
    EXPECT_NEAR((chair()->transform().position() - before).length(), 0.0f, 1e-6f) << "the box is hit first";
}

TEST_F(GroundPlaneTest, TwoFingersShowTheRotationIndicatorOnlyOncePlaced) {
    PlayTo(2.0);
    // The same two touches are made before and after placing, so being placed is all that differs
    // between the two results.
    Touches({{0, {400, 1200}, {}, FingerPhase::Down}, {1, {700, 1200}, {}, FingerPhase::Down}});
    EXPECT_FALSE(Active("GroundPlaneStage/Chair/RotationIndicator")) << "never in preview";
    // The fingers are lifted first so that the tap in Place is not mixed with them.
    Touches({{0, {400, 1200}, {}, FingerPhase::Lifted}, {1, {700, 1200}, {}, FingerPhase::Lifted}}, 2);
    Place();
    Touches({{0, {400, 1200}, {}, FingerPhase::Down}, {1, {700, 1200}, {}, FingerPhase::Down}});
    EXPECT_TRUE(Active("GroundPlaneStage/Chair/RotationIndicator"));
    EXPECT_FALSE(Active("GroundPlaneStage/Chair/TranslationIndicator"));
}

TEST_F(GroundPlaneTest, ResetGivesTheProductSizeOnADeviceAndTheFloorIsCreated) {
    Place();
    placement()->Reset();
    EXPECT_FALSE(placement()->isPlaced());
    EXPECT_NEAR(chair()->transform().localScale.x, 0.65f, 1e-6f);
    EXPECT_NEAR(chair()->transform().localScale.y, 0.65f, 1e-6f);
    EXPECT_EQ(placement()->floorName(), "Floor");
    // Made at the world's origin under the chair's parent, it moves with the anchor the chair stands on.
    zelto::SceneObject* floor = Find("GroundPlaneStage/Floor");
    ASSERT_NE(floor, nullptr) << "a child of the chair's parent";
    EXPECT_NEAR(floor->transform().position().y, 0.0f, 1e-6f);
    EXPECT_NEAR((floor->transform().position() - Find("GroundPlaneStage")->transform().position()).length(), 0.0f,
                1e-5f);
    const auto* box = floor->FindComponent<zelto::BoxShape>();
    ASSERT_NE(box, nullptr);
    // The height is zero, so the top of the collider is the floor's own plane and adds no offset
    // to a drag.
    EXPECT_EQ(box->size, (Vector3{100, 0, 100}));
    // The emulated ground belongs to the editor; on a device it must not appear next to the real
    // floor.
    EXPECT_EQ(engine.activeScene().Find(trekora::PlaneFinder::EMULATOR_GROUND_NAME), nullptr);
}

TEST_F(GroundPlaneTest, StraightAboveTheChairItKeepsItsLastYaw) {
    PlayTo(1.5);
    // Taken in the preview at 1.5 s, while the camera is still to one side and the yaw is well
    // defined.
    const float yaw = chair()->transform().eulerAngles().y;
    // Straight overhead, the level direction from chair to camera has no length and gives no yaw.
    // Normalizing it could yield NaN, which the isfinite check below looks for.
    trekora::ArCameraBehaviour::Instance(engine)->transform().SetPosition(chair()->transform().position() + Vector3{0, 2, 0});
    engine.Step(DT);
    EXPECT_NEAR(chair()->transform().eulerAngles().y, yaw, 1e-3f);
    EXPECT_TRUE(std::isfinite(chair()->transform().rotation().w));
}

TEST_F(GroundPlaneTest, TheDeviceHintsAreDevicePoseUIsAloneAndStayOnTheLine) {
    // The options panel's settings would clear the line on every status that is not relocalizing.
    auto* settings = engine.FindFirst<DeviceObserverSettings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->WatchRelocalization);
    // Read before any time is played: the LIMITED, UNKNOWN report at 0 s has already set the line.
    EXPECT_EQ(StatusLine(), "Limited Status");
    // The floor has been found by now, but the device status has not changed, so the hint must
    // survive the hit.
    PlayTo(1.5);
    EXPECT_EQ(StatusLine(), "Limited Status");
    PlayTo(2.0);
    EXPECT_EQ(StatusLine(), "");
}

// Opens no scene in SetUp, unlike the fixture above, because editor mode has to be set before the
// scene opens.
class GroundPlaneEditorTest : public placementtest::PlacementTest {};

TEST_F(GroundPlaneEditorTest, InsideTheEditorTheChairIsATenthAndDragsSnapToTheEmulatedGround) {
    zelto::Application::Of(engine).SetEditorMode(true);
    Open("3-GroundPlane", "", SESSION);
    auto* placement = engine.FindFirst<ProductPlacement>();
    EXPECT_EQ(placement->floorName(), "Emulator Ground Plane");
    EXPECT_EQ(Find("GroundPlaneStage/Floor"), nullptr) << "nothing is created";
    EXPECT_NE(engine.activeScene().Find("Emulator Ground Plane"), nullptr);
    // The editor's scale, against 0.65 on a device in the reset test.
    EXPECT_NEAR(Find("GroundPlaneStage/Chair")->transform().localScale.x, 0.1f, 1e-6f);
}

// Without a SetUp of its own, so that the test can change the instruction between loading the
// scene and the first frame.
class MidAirTest : public placementtest::PlacementTest {};

TEST_F(MidAirTest, TheInstructionKeepsTheEditorTextUntilTheFirstStatusThenFollowsTracking) {
    UseSession("", R"({"t": 0, "device": {"status": "LIMITED", "info": "INITIALIZING"}},
                      {"t": 1, "device": {"status": "TRACKED", "info": "EXCESSIVE_MOTION"}},
                      {"t": 2, "device": {"status": "EXTENDED_TRACKED", "info": "NORMAL"}})");
    ar().Launch();
    ASSERT_TRUE(LoadScene("3-MidAir"));
    // Any text the code itself does not write will do; while it stands, the instruction has not
    // been touched.
    Find("PlacementCanvas/Instructions")->FindComponent<zelto::TextGraphic>()->SetText("From the editor");
    // The first frame must leave the text alone; the second brings the first status and with it
    // the first instruction.
    engine.Step(DT);
    EXPECT_EQ(Instructions(), "From the editor");
    engine.Step(DT);
    EXPECT_EQ(Instructions(), MidAirUI::BETTER_TRACKING_IS_NEEDED);
    // The status is TRACKED by now, but EXCESSIVE_MOTION still counts as poor tracking. The text
    // is spelled out here, which also pins the wording of the constant used above.
    PlayTo(1.0);
    EXPECT_EQ(Instructions(), "Need better tracking to place a Mid-Air Anchor");
    // EXTENDED_TRACKED with NORMAL is good enough to place; plain TRACKED is not required.
    PlayTo(2.0);
    EXPECT_EQ(Instructions(), "Tap to place Drone");
}

}  // namespace
