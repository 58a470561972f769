// The AR layer's placing pieces: hit tests against detected planes, the
// planes of a session, the plane finder's automatic and interactive hit
// tests, content placement on anchors (on a surface and in mid-air), and
// anchors that follow the device when the session does not name them.

#include <gtest/gtest.h>

#include <string>

#include "platform/trekora/ArTestSupport.h"
#include "trekora/AnchorBehaviour.h"
#include "trekora/ContentPlacer.h"
#include "trekora/DevicePoseBehaviour.h"
#include "trekora/MidAirPlacer.h"
#include "trekora/PlaneFinder.h"
#include "trekora/World.h"
#include "zelto/Application.h"
#include "zelto/Input.h"
#include "zelto/Screen.h"
#include "zelto/render/Camera.h"

using namespace trekora;
using zelto::Quaternion;
using zelto::Ray;
using zelto::Vector2;
using zelto::Vector3;

namespace {

// The extent is the full size, centred on the plane: the default 2 by 2 reaches from -1 to 1 on x
// and z. The name is fixed, so setting two of these planes in one world replaces the first instead
// of adding a second.
DetectedPlane Floor(Vector3 centre = {0, 0, 0}, Vector2 extent = {2, 2}, Quaternion rotation = Quaternion::identity()) {
    return {"Floor", {centre, rotation}, extent};
}

// These tests put planes into the world by hand, with no session or player behind them.
class WorldHitTest : public testsupport::EngineTest {
protected:
    World& world() { return ArEngine::Of(engine).world(); }
};

TEST_F(WorldHitTest, ARayHitsOnlyAPlaneFacingItInsideItsExtent) {
    struct Case {
        const char* name;
        Ray ray;
        bool hits;
        Vector3 at;
    };
    // The slanted ray drops 1 m while it moves 1.5 m along z, so from z = -1 it lands at 0.5. The
    // edge itself belongs to the plane: x = 1 hits and 1.01 misses. The last three rows miss
    // because of direction: the plane's back, a parallel ray that meets no point of it, and a ray
    // leading away from it.
    const Case cases[] = {
        {"straight down onto the centre", {{0, 1, 0}, {0, -1, 0}}, true, {0, 0, 0}},
        {"slanted, inside the extent", {{0, 1, -1}, {0, -1, 1.5f}}, true, {0, 0, 0.5f}},
        {"on the edge", {{1, 1, 0}, {0, -1, 0}}, true, {1, 0, 0}},
        {"just past the edge", {{1.01f, 1, 0}, {0, -1, 0}}, false, {}},
        {"from beneath", {{0, -1, 0}, {0, 1, 0}}, false, {}},
        {"along the surface", {{0, 0.5f, 0}, {1, 0, 0}}, false, {}},
        {"pointing away", {{0, 1, 0}, {0, 1, 0}}, false, {}},
    };
    world().SetPlane(Floor());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceHit hit;
        // A wrong answer ends the test here, because the position of a hit that did not happen
        // means nothing.
        ASSERT_EQ(world().HitTest(c.ray, hit), c.hits);
        if (!c.hits) continue;
        EXPECT_NEAR(hit.position.x, c.at.x, 1e-5f);
        EXPECT_NEAR(hit.position.y, c.at.y, 1e-5f);
        EXPECT_NEAR(hit.position.z, c.at.z, 1e-5f);
        EXPECT_EQ(hit.plane, 0);
    }
}

TEST_F(WorldHitTest, TheNearestPlaneWinsAndATiltedPlaneIsHitInItsOwnAxes) {
    world().SetPlane(Floor());
    world().SetPlane({"Table", {{0, 0.7f, 0}, Quaternion::identity()}, {0.5f, 0.5f}});
    SurfaceHit hit;
    // The ray starts at y = 2 and crosses both planes: the table after 1.3 m and the floor after 2
    // m. The nearer one wins although it was added second.
    ASSERT_TRUE(world().HitTest({{0, 2, 0}, {0, -1, 0}}, hit));
    EXPECT_EQ(world().plane(size_t(hit.plane)).name, "Table");
    EXPECT_NEAR(hit.distance, 1.3f, 1e-5f);
    // The table reaches 0.25 m from its centre, so x = 0.5 passes it by, while the floor reaches 1
    // m.
    ASSERT_TRUE(world().HitTest({{0.5f, 2, 0}, {0, -1, 0}}, hit)) << "beside the table, the floor";
    EXPECT_EQ(world().plane(size_t(hit.plane)).name, "Floor");

    // A ramp turned 90 degrees about y: its 4 m width runs along z.
    world().ClearPlanes();
    world().SetPlane({"Ramp", {{0, 0, 0}, Quaternion::Euler(0, 90, 0)}, {4, 0.2f}});
    // Half the width is 2 m along z, so 1.9 is inside. Along x the ramp reaches just 0.1 m, so the
    // same distance misses; a test in world axes would get both answers the wrong way round.
    EXPECT_TRUE(world().HitTest({{0, 1, 1.9f}, {0, -1, 0}}, hit));
    EXPECT_FALSE(world().HitTest({{1.9f, 1, 0}, {0, -1, 0}}, hit));
}

TEST_F(WorldHitTest, APlaneChangesUnderItsNameAndGoesWhenRemoved) {
    world().SetPlane(Floor({0, 0, 0}, {1, 1}));
    // Same name, larger extent. The ray at x = 1.5 lies outside the first version, which reached
    // 0.5, and inside the second, which reaches 2, so a hit proves the replacement took effect.
    world().SetPlane(Floor({0, 0, 0}, {4, 4}));
    ASSERT_EQ(world().planeCount(), 1u);
    SurfaceHit hit;
    EXPECT_TRUE(world().HitTest({{1.5f, 1, 0}, {0, -1, 0}}, hit));
    world().RemovePlane("Floor");
    EXPECT_EQ(world().planeCount(), 0u);
    EXPECT_FALSE(world().HitTest({{0, 1, 0}, {0, -1, 0}}, hit)) << "no plane under the ray: no hit";
}

// Parsing needs no engine, so there is no fixture. Each bad entry must throw a SessionError whose
// text holds the file name, the timeline index and the reason, so that whoever wrote the session
// can find the spot.
TEST(SessionPlanes, BadPlaneEntriesNameTheFileAndThePlace) {
    struct Case {
        const char* name;
        const char* timeline;
        const char* error;
    };
    const Case cases[] = {
        {"first mention without extent", R"({"t": 0, "planes": {"Floor": {"pose": [0, 0, 0, 0, 0, 0, 1]}}})",
         "plane 'Floor' comes into view without both \"pose\" and \"extent\""},
        {"zero extent", R"({"t": 0, "planes": {"Floor": {"pose": [0, 0, 0, 0, 0, 0, 1], "extent": [1, 0]}}})",
         "a plane's extent must be more than 0 both ways"},
        {"removing a plane not in view", R"({"t": 0, "planes": {"Floor": null}})", "plane 'Floor' is not in view"},
        {"unknown key", R"({"t": 0, "planes": {"Floor": {"pose": [0, 0, 0, 0, 0, 0, 1], "extent": [1, 1], "colour": 1}}})",
         "unknown key 'colour' in a plane"},
        {"extent of three numbers", R"({"t": 0, "planes": {"Floor": {"pose": [0, 0, 0, 0, 0, 0, 1], "extent": [1, 1, 1]}}})",
         "has more than 2 numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Session::Parse(trekoratest::SessionText("", c.timeline), "planes.json");
            // Reached when the parser accepts the entry; without it a missing exception would let
            // the case pass unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const SessionError& e) {
            EXPECT_NE(std::string(e.what()).find("planes.json:"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("timeline[0]"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// A camera 1.4 m up looking 45 degrees down at the floor, and a session whose
// floor plane appears at 1 s, grows at 2 s and goes at 3 s.
class PlaneFinderTest : public trekoratest::ArTest {
protected:
    void SetUp() override {
        // The camera's quaternion is a turn of 45 degrees about x, since 0.3826834 is the sine of
        // 22.5 degrees. From 1.4 m up, the view's centre therefore meets the floor at z = 1.4,
        // where the plane is centred. The entry at 2 s gives the extent alone and the plane keeps
        // its earlier pose. Device tracking turns from LIMITED to TRACKED at that same moment,
        // which the anchor tests rely on.
        UseSession("", R"({"t": 0, "device": {"status": "LIMITED", "info": "UNKNOWN"}, "camera": [0, 1.4, 0, 0.3826834, 0, 0, 0.9238795]},
                    {"t": 1, "planes": {"Floor": {"pose": [0, 0, 1.4, 0, 0, 0, 1], "extent": [0.5, 0.5]}}},
                    {"t": 2, "device": {"status": "TRACKED", "info": "NORMAL"}, "planes": {"Floor": {"extent": [6, 6]}}},
                    {"t": 3, "planes": {"Floor": null}})");
        // Hit tests fail while the device pose is disabled, so tracking has to be on from the
        // start.
        AddConfiguration()->AutoStartDeviceTracking = true;
        AddCamera();
        cameraObject->Attach<zelto::Camera>();
        finder = engine.CreateSceneObject("PlaneFinder")->Attach<PlaneFinder>();
        finder->OnAutomaticHitTest.AddListener([this](PlaneFinder*) { ++automatic; });
        finder->OnInteractiveHitTest.AddListener([this](PlaneFinder*) { ++interactive; });
        StartEngine();
    }
    // Steps forward until the session clock reaches t; a time already passed does nothing. The
    // small tolerance absorbs rounding in the summed steps, which could otherwise leave the clock
    // a hair short and cost one extra frame. A paused clock would keep this looping.
    void PlayTo(double t) {
        while (ar().player().time() < t - 1e-6) engine.Step(DT);
    }
    // The point in screen coordinates whose ray runs along the camera's line of sight. The cast is
    // there because this method is const while the lookup wants a mutable engine.
    Vector2 Centre() const {
        auto& screen = zelto::Screen::Of(const_cast<zelto::Engine&>(engine));
        return {screen.width() * 0.5f, screen.height() * 0.5f};
    }

    PlaneFinder* finder = nullptr;
    int automatic = 0, interactive = 0;
};

TEST_F(PlaneFinderTest, AutomaticHitsComeOnlyWhileAPlaneIsUnderTheScreenCentre) {
    PlayTo(0.9);
    EXPECT_EQ(automatic, 0) << "no plane yet";
    PlayTo(1.0);
    // The count is compared with its own earlier value, so it does not matter whether the frame
    // that brought the plane already produced a hit.
    const int before = automatic;
    engine.Step(DT);
    EXPECT_EQ(automatic, before + 1) << "one automatic hit each frame";
    EXPECT_EQ(finder->automaticHitFrame(), engine.frame());
    EXPECT_NEAR(finder->automaticHit().position.y, 0.0f, 1e-4f);
    EXPECT_NEAR(finder->automaticHit().position.z, 1.4f, 1e-3f);
    PlayTo(3.0);
    // Read after the step that reached 3 s, which has already taken the plane away; one more frame
    // must leave the count alone.
    const int atRemoval = automatic;
    engine.Step(DT);
    EXPECT_EQ(automatic, atRemoval) << "the plane went: no hit";
}

TEST_F(PlaneFinderTest, PlanesAreStateThatASeekRebuilds) {
    PlayTo(2.5);
    ASSERT_EQ(ar().world().planeCount(), 1u);
    EXPECT_FLOAT_EQ(ar().world().plane(0).extent.x, 6.0f);
    // Seeking back must undo later entries as well: the floor disappears before 1 s, and at 1.5 s
    // it has its first extent of 0.5 instead of the 6 it grew to.
    ar().player().Seek(0.5);
    EXPECT_EQ(ar().world().planeCount(), 0u) << "before the floor appeared";
    ar().player().Seek(1.5);
    ASSERT_EQ(ar().world().planeCount(), 1u);
    EXPECT_FLOAT_EQ(ar().world().plane(0).extent.x, 0.5f) << "as it was then";
    ar().player().Seek(3.5);
    EXPECT_EQ(ar().world().planeCount(), 0u) << "gone again";
    // Brings the floor back first, so that shutting down has a plane to clear.
    ar().player().Seek(1.5);
    ar().Deinitialize();
    EXPECT_EQ(ar().world().planeCount(), 0u);
}

TEST_F(PlaneFinderTest, HitsNeedDeviceTrackingOn) {
    PlayTo(2.0);
    SurfaceHit hit;
    EXPECT_TRUE(finder->CastFromScreen(Centre(), hit));
    // The plane and the screen point stay the same and no frame runs in between, so the disabled
    // device pose alone turns the hit into a miss.
    ar().devicePose()->SetEnabled(false);
    EXPECT_FALSE(finder->CastFromScreen(Centre(), hit));
}

TEST_F(PlaneFinderTest, ATapHitTestsWhereItLiftsAndADragOrTwoFingersDoNot) {
    PlayTo(2.0);
    auto& input = zelto::Input::Of(engine);
    input.Tap(Centre());
    Frames(2, DT);
    EXPECT_EQ(interactive, 1);
    EXPECT_NEAR(finder->interactiveHit().position.z, 1.4f, 1e-3f);

    // A finger that moves further than a drag's start is a drag.
    input.SetTouch({0, Centre(), {}, zelto::FingerPhase::Down});
    engine.Step(DT);
    // The finger moves 40 units sideways, enough to count as a drag, and then lifts at the place
    // it reached.
    input.SetTouch({0, Centre() + Vector2{40, 0}, {40, 0}, zelto::FingerPhase::Moving});
    engine.Step(DT);
    input.SetTouch({0, Centre() + Vector2{40, 0}, {}, zelto::FingerPhase::Lifted});
    Frames(2, DT);
    // Two fingers, then lifting the one left.
    input.SetTouches({{0, Centre(), {}, zelto::FingerPhase::Down}, {1, Centre() + Vector2{0, 200}, {}, zelto::FingerPhase::Down}});
    engine.Step(DT);
    input.SetTouches({{0, Centre(), {}, zelto::FingerPhase::Lifted}, {1, Centre() + Vector2{0, 200}, {}, zelto::FingerPhase::Lifted}});
    Frames(2, DT);
    // Checked once for both gestures: the count still holds just the hit from the tap.
    EXPECT_EQ(interactive, 1);
}

// Content placement on the same session.
class ContentPlacerTest : public PlaneFinderTest {
protected:
    // The base has already started the engine, so the stage, content and placer join a running
    // scene. The finder's interactive hit is wired to the placer, which makes a tap run the whole
    // way from input through hit test to placement.
    void SetUp() override {
        PlaneFinderTest::SetUp();
        stage = engine.CreateSceneObject("Stage")->Attach<AnchorBehaviour>();
        content = engine.CreateSceneObject("Content");
        // The offset makes it visible whether placing keeps the content's local position or resets
        // it.
        content->transform().localPosition = {0, 0.1f, 0};
        placer = finder->sceneObject().Attach<ContentPlacer>();
        placer->AnchorStage = stage;
        placer->AnchorName = "ChairAnchor";
        placer->Content = content;
        placer->OnContentPlaced.AddListener([this] { ++placed; });
        finder->OnInteractiveHitTest.AddListener([this](PlaneFinder* f) { placer->PlaceAtSurfaceHit(f); });
    }
    AnchorBehaviour* stage = nullptr;
    zelto::SceneObject* content = nullptr;
    ContentPlacer* placer = nullptr;
    int placed = 0;
};

TEST_F(ContentPlacerTest, ATapPlacesTheAnchorAtTheHitWithTheContentUnderIt) {
    PlayTo(2.0);
    zelto::Input::Of(engine).Tap(Centre());
    Frames(2, DT);
    ASSERT_EQ(placed, 1);
    // The stage has no name of its own before this; the placer hands it the configured one.
    EXPECT_EQ(stage->TargetName, "ChairAnchor");
    EXPECT_NEAR(stage->transform().position().z, 1.4f, 1e-3f);
    EXPECT_EQ(content->transform().parent(), &stage->transform());
    EXPECT_NEAR(content->transform().localPosition.y, 0.1f, 1e-6f) << "its local pose is kept";
    // Not in the session: the anchor takes the device's status, from the next AR step.
    engine.Step(DT);
    EXPECT_EQ(stage->targetStatus(), (TargetStatus{Status::TRACKED, StatusInfo::NORMAL}));
}

TEST_F(ContentPlacerTest, NoAnchorWithLimitedTrackingOrOnADeviceWithoutAnchors) {
    PlayTo(1.0);
    EXPECT_FALSE(placer->PlaceAnchor({})) << "tracking is only LIMITED";
    // Tracking is TRACKED from 2 s on, which removes the first obstacle. The second refusal can
    // then come only from the missing anchor support.
    PlayTo(2.0);
    ar().world().SetAnchorsSupported(false);
    EXPECT_FALSE(placer->PlaceAnchor({}));
    EXPECT_EQ(placed, 0);
    // A refused placement must leave the stage untouched as well as raise no event.
    EXPECT_FALSE(stage->configured());
}

TEST_F(ContentPlacerTest, MidAirPlacesOneMetreAlongTheTapRayFromTheCamera) {
    PlayTo(2.0);
    auto* midAir = finder->sceneObject().Attach<MidAirPlacer>();
    midAir->OnMidAirHit.AddListener([this](MidAirPlacer* m) { placer->PlaceAtMidAirPoint(m); });
    // No plane takes part here: the point lies on the screen ray at the placer's own distance,
    // which the test leaves at its default.
    ASSERT_TRUE(midAir->PlaceAt(Centre()));
    const Vector3 camera = cameraObject->transform().position();
    EXPECT_NEAR((stage->transform().position() - camera).length(), 1.0f, 1e-4f);
    // One metre along a ray 45 degrees down lowers the point by the sine of 45 degrees, about
    // 0.707, from the camera's 1.4 m to roughly 0.693.
    EXPECT_NEAR(stage->transform().position().y, 1.4f - 0.70710678f, 1e-3f) << "along the view's 45 degrees down";
    EXPECT_EQ(placed, 1);
}

class AnchorSupportTest : public trekoratest::ArTest {};

TEST_F(AnchorSupportTest, AnchorsNeedTheSessionsDeviceAndATouchScreenOrTheEditor) {
    struct Case {
        const char* name;
        const char* header;
        bool touch, editor, supported;
    };
    // Support takes two things together: the session's device must allow anchors, and there must
    // be a touch screen or the editor. The second row has touch and still fails; the fourth has no
    // touch and passes through the editor.
    const Case cases[] = {
        {"a phone", "", true, false, true},
        {"the session's device has none", R"("device": {"anchorsSupported": false})", true, false, false},
        {"a profile without a touch screen", "", false, false, false},
        {"the editor on a desktop", "", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts AR afresh. Touch, editor mode and session are all set before
        // Initialize, so that it sees the values of this row.
        ar().Deinitialize();
        zelto::Input::Of(engine).SetHasTouch(c.touch);
        zelto::Application::Of(engine).SetEditorMode(c.editor);
        UseSession(c.header, R"({"t": 0})");
        ar().Initialize();
        EXPECT_EQ(ar().world().anchorsSupported(), c.supported);
    }
}

class AnchorStatusTest : public trekoratest::ArTest {};

TEST_F(AnchorStatusTest, AnAnchorTheSessionNamesFollowsTheSessionOthersFollowTheDevice) {
    UseSession(R"("targets": [{"name": "Named", "kind": "anchor"}])",
               R"({"t": 0, "device": {"status": "TRACKED", "info": "NORMAL"}, "observers": {"Named": {"status": "LIMITED", "info": "UNKNOWN"}}},
                  {"t": 1, "device": {"status": "LIMITED", "info": "RELOCALIZING"}})");
    AddConfiguration()->AutoStartDeviceTracking = true;
    AddCamera();
    auto* named = engine.CreateSceneObject("Named")->Attach<AnchorBehaviour>();
    auto* unnamed = engine.CreateSceneObject("Other")->Attach<AnchorBehaviour>();
    StartEngine();
    // Both anchors are placed the same way; what tells them apart is that the session lists the
    // first name and not the second.
    named->PlaceAt("Named", {}, Quaternion::identity());
    unnamed->PlaceAt("Elsewhere", {1, 0, 0}, Quaternion::identity());
    engine.Step(DT);
    EXPECT_EQ(named->targetStatus(), (TargetStatus{Status::LIMITED, StatusInfo::UNKNOWN}));
    EXPECT_EQ(unnamed->targetStatus(), (TargetStatus{Status::TRACKED, StatusInfo::NORMAL}));

    // The follower hears the device's change before the device's own listeners do.
    TargetStatus anchorSeenByDeviceListener;
    // Reads the anchor from inside the device's own event. Were the follower told later, this
    // listener would still see TRACKED at the moment the device turns LIMITED.
    ar().devicePose()->OnTargetStatusChanged.Subscribe(
        [&](Observer*, TargetStatus) { anchorSeenByDeviceListener = unnamed->targetStatus(); });
    while (ar().player().time() < 1.0 - 1e-6) engine.Step(DT);
    EXPECT_EQ(unnamed->targetStatus(), (TargetStatus{Status::LIMITED, StatusInfo::RELOCALIZING}));
    EXPECT_EQ(anchorSeenByDeviceListener, unnamed->targetStatus());
    EXPECT_EQ(named->targetStatus().Status, Status::LIMITED) << "the named one keeps the session's";
    EXPECT_NEAR(unnamed->transform().position().x, 1.0f, 1e-6f) << "a follower takes no pose from the device";

    // Dropping takes effect at once. The step after it checks that the device's status does not
    // flow back into the anchor.
    unnamed->Drop();
    EXPECT_EQ(unnamed->targetStatus(), TargetStatus::NotObserved());
    engine.Step(DT);
    EXPECT_EQ(unnamed->targetStatus(), TargetStatus::NotObserved()) << "a dropped anchor takes no more reports";
}

}  // namespace
