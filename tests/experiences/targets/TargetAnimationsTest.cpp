// The multi-target's drilling flag, the drone circling the cylinder and the
// menu that hides itself.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "experiences/targets/HideMenu.h"
#include "experiences/targets/MultiTargetObserverEventHandler.h"
#include "experiences/targets/RotateAroundCylinder.h"
#include "support/EngineTest.h"
#include "trekora/TargetObservers.h"
#include "zelto/SceneObject.h"
#include "zelto/anim/Animator.h"
#include "zelto/anim/StateBehaviour.h"
#include "zelto/AssetStore.h"
#include "zelto/anim/AnimatorGraph.h"
#include "zelto/render/MeshRenderer.h"

using trekora::Status;
using trekora::StatusInfo;

namespace {

// Small scenes are built by hand, stepped frame by frame and checked on animator flags, local
// poses and active flags. The drilling handler is driven by the statuses its observer reports and
// passes them on as found and lost events. The drone is driven by time alone, turning about its
// parent at 60 degrees a second, which is one degree in a frame of 1/60 s. The menu acts at the
// moment it is attached.
class TargetAnimationsTest : public testsupport::EngineTest {};

TEST_F(TargetAnimationsTest, DrillingFollowsTheMultiTargetAndIsSetBeforeTheBasesStep) {
    auto* box = engine.CreateSceneObject("MarsBox");
    auto* observer = box->Attach<trekora::MultiTargetObserver>();
    observer->TargetName = "MarsBox";
    auto* handler = box->Attach<MultiTargetObserverEventHandler>();
    // The astronaut is a child of the target, so the base's showing and hiding of the content
    // reaches its renderer.
    auto* astronautGo = engine.CreateSceneObject("Astronaut", &box->transform());
    auto* animator = astronautGo->Attach<zelto::Animator>();
    animator->SetGraph(zelto::AssetStore::Of(engine).Load<zelto::AnimatorGraph>("Astronaut"));
    auto* renderer = astronautGo->Attach<zelto::MeshRenderer>();
    handler->astronaut = animator;
    std::vector<std::string> seen;  // the flag and the content as the events see them
    // The state is read inside the event, which makes the order visible: a flag set only after the
    // base had raised its event would be noted as "found idle shown".
    auto note = [&](const char* what) {
        seen.push_back(std::string(what) + (animator->GetBool("IsDrilling") ? " drilling" : " idle") +
                       (renderer->enabled() ? " shown" : " hidden"));
    };
    // Both listeners must be in place before the first frame, because that frame already raises a
    // lost event.
    handler->OnTargetFound.AddListener([&] { note("found"); });
    handler->OnTargetLost.AddListener([&] { note("lost"); });
    Frames(1);  // start: the first report hides the content
    // Three reports and the one from the start step make the four notes expected below.
    for (Status s : {Status::TRACKED, Status::NO_POSE, Status::TRACKED}) observer->ReportStatus({s, StatusInfo::NORMAL});
    EXPECT_EQ(seen, (std::vector<std::string>{"lost idle hidden", "found drilling shown", "lost idle hidden",
                                              "found drilling shown"}));
}

TEST_F(TargetAnimationsTest, WithoutAnAstronautOnlyTheBaseRuns) {
    auto* box = engine.CreateSceneObject("MarsBox");
    auto* observer = box->Attach<trekora::MultiTargetObserver>();
    auto* handler = box->Attach<MultiTargetObserverEventHandler>();
    int found = 0;
    // The astronaut is left unset, and the found event must still get through to its listeners.
    handler->OnTargetFound.AddListener([&] { ++found; });
    Frames(1);
    observer->ReportStatus({Status::TRACKED, StatusInfo::NORMAL});
    EXPECT_EQ(found, 1);
}

// Angle of the drone about the cylinder's up axis, from where it started.
float TurnedDegrees(zelto::Vector3 start, zelto::Vector3 now) {
    // This is atan2 of the cross and dot products in the xz plane, leaving out the height, in the
    // range -180 to 180. From (0.1, 0) to (0, -0.1) in x and z it is atan2(0.01, 0), which is 90
    // degrees.
    return std::atan2(start.z * now.x - start.x * now.z, start.x * now.x + start.z * now.z) * 57.29578f;
}

TEST_F(TargetAnimationsTest, TheDroneCirclesTheCylinderHalfATurnInThreeSeconds) {
    for (bool withAnimator : {true, false}) {
        auto* cylinder = engine.CreateSceneObject("MarsCylinder");
        // The cylinder stands away from the origin, so a drone circling the world's origin would
        // fail the checks on its local position.
        cylinder->transform().SetPosition({1, 0, 0});
        auto* drone = engine.CreateSceneObject("Drone", &cylinder->transform());
        drone->transform().localPosition = {0.1f, 0.05f, 0};
        zelto::Animator* animator = withAnimator ? drone->Attach<zelto::Animator>() : nullptr;
        if (animator) animator->SetGraph(zelto::AssetStore::Of(engine).Load<zelto::AnimatorGraph>("Drone"));
        drone->Attach<RotateAroundCylinder>();
        Frames(1);  // the start step, and the first frame's turn
        if (animator) {
            for (const char* p : {"IsFacingObject", "IsShowingLaser", "IsScanning"}) EXPECT_TRUE(animator->GetBool(p)) << p;
        }
        const zelto::Vector3 start{0.1f, 0.05f, 0};
        const zelto::Vector3 before = drone->transform().localPosition;
        EXPECT_NEAR(TurnedDegrees(start, before), 0.0f, 1.01f) << "one frame: one degree";
        // Half a turn takes 180 frames at one degree each. The first was spent above, so one frame
        // is taken off the 3 s.
        Advance(3.0 - 1.0 / 60.0);  // 3 s of turning in all
        const zelto::Vector3 after = drone->transform().localPosition;
        // 180 degrees about the up axis (either sign is a half turn; the sense is checked below).
        EXPECT_NEAR(after.x, -0.1f, 1e-3f) << withAnimator;
        EXPECT_NEAR(after.y, 0.05f, 1e-4f) << "the height stays";
        EXPECT_NEAR(after.z, 0.0f, 2e-3f);
        EXPECT_NEAR(drone->transform().localRotation.eulerAngles().y, 180.0f, 0.5f) << "it turns with its circle";
        // The next round builds objects with the same names, so this cylinder is removed first.
        engine.DestroyNow(cylinder);
    }
}

TEST_F(TargetAnimationsTest, TheDroneTurnsInTheNegativeSenseAboutUp) {
    auto* cylinder = engine.CreateSceneObject("MarsCylinder");
    auto* drone = engine.CreateSceneObject("Drone", &cylinder->transform());
    drone->transform().localPosition = {0.1f, 0, 0};
    drone->Attach<RotateAroundCylinder>();
    Frames(1);
    // A quarter turn tells the sense, which a half turn cannot: turning the other way would end at
    // the opposite z.
    Advance(1.5 - 1.0 / 60.0);  // 90 degrees in all
    const zelto::Vector3 p = drone->transform().localPosition;
    const zelto::Vector3 expected = zelto::Quaternion::AroundAxis(-90.0f, zelto::Vector3::up()) * zelto::Vector3{0.1f, 0, 0};
    EXPECT_NEAR(p.x, expected.x, 1e-3f);
    EXPECT_NEAR(p.z, expected.z, 1e-3f);
}

TEST_F(TargetAnimationsTest, WithoutAParentTheDroneWarnsOnceAndStays) {
    auto* drone = engine.CreateSceneObject("Drone");
    drone->transform().SetPosition({0.1f, 0, 0});
    drone->Attach<RotateAroundCylinder>();
    // A full second of frames shows that the warning is not repeated in each one.
    Frames(60);
    EXPECT_EQ(log->Count(zelto::LogLevel::Warning), 1u);
    // Compared exactly, since the position must not be written at all, not even with a tiny
    // rounding change.
    EXPECT_EQ(drone->transform().position().x, 0.1f);
}

TEST_F(TargetAnimationsTest, HideMenuHidesItsObjectWhenItIsMade) {
    auto* menu = engine.CreateSceneObject("Menu");
    menu->Attach<HideMenu>();
    // Checked before any frame has run, so the hiding cannot wait for a start step.
    EXPECT_FALSE(menu->selfActive());
    Frames(2);
    EXPECT_FALSE(menu->selfActive());
    // The hiding happens once; if it were repeated each frame, the menu could not stay open.
    menu->SetActive(true);  // something else may show it
    Frames(1);
    EXPECT_TRUE(menu->selfActive());
}

}  // namespace
