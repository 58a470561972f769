// The live feed, called directly as the trackers call it: what is seen
// reaches the scene's observers through the session player (statuses, poses,
// Codetag clones, the device pose and the AR camera); the world's origin is
// the first target tracked, and the device pose carries the others.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/trekora/ArTestSupport.h"
#include "trekora/CodetagBehaviour.h"
#include "trekora/DevicePoseBehaviour.h"
#include "trekora/TargetObservers.h"
#include "trekora/World.h"
#include "trekora/live/LiveFeed.h"
#include "zelto/Transform.h"

using namespace trekora;

namespace {

const char* const HEADER = R"("targets": [
  {"name": "Astronaut", "kind": "image", "width": 0.25, "height": 0.17},
  {"name": "Codetag", "kind": "codetag", "printedSize": [0.1, 0.1]}])";

// A target straight ahead of the camera at `distance`, face-on, its top up
// the picture, shifted `right` metres to the right (trackers' frames: the
// camera's y down, the print's z towards the camera).
CameraPose FaceOn(double distance, double right = 0) {
    CameraPose p;
    p.rotation = {1, 0, 0, 0, -1, 0, 0, 0, -1};
    p.translation = {right, 0, distance};
    return p;
}

std::string StatusText(const TargetStatus& s) {
    return std::string(ToString(s.Status)) + "/" + std::string(ToString(s.StatusInfo));
}

void ExpectNear(zelto::Vector3 a, zelto::Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    EXPECT_NEAR(a.z, b.z, 1e-5);
}

class LiveFeedTest : public trekoratest::ArTest {
protected:
    void SetUp() override {
        UseSession(HEADER, R"({"t": 0, "observers": {"Astronaut": {"status": "TRACKED", "info": "NORMAL"}}})");
        astronaut = AddObserver<ImageTargetBehaviour>("Astronaut");
        AddObserver<CodetagBehaviour>("Codetag", "Marker");
        AddConfiguration()->AutoStartDeviceTracking = true;
        AddCamera();
        feed = &StartLiveFeed(engine, {});
        StartEngine();
    }
    // The clone of marker `id`, or null.
    CodetagBehaviour* Marker(uint64_t id) {
        for (CodetagBehaviour* c : ar().world().ObserversOfType<CodetagBehaviour>())
            if (c->isInstance() && c->InstanceId.NumberValue == id) return c;
        return nullptr;
    }

    ImageTargetBehaviour* astronaut = nullptr;
    LiveFeed* feed = nullptr;
};

TEST_F(LiveFeedTest, PlaysTheHeaderOfTheGivenSessionWithoutItsTimeline) {
    EXPECT_EQ(ar().player().session(), feed->session().get());
    EXPECT_EQ(feed->markerTarget(), "Codetag");
    EXPECT_NEAR(feed->markerSize(), 0.1, 1e-6);
    EXPECT_EQ(StatusText(astronaut->targetStatus()), "NO_POSE/NOT_OBSERVED") << "the timeline is not played";
    ASSERT_EQ(feed->session()->appearances.size(), 50u);
    EXPECT_EQ(feed->session()->appearances[7].key, "marker-7");
}

// A marker on a table, the camera held half a metre straight above it: the
// world's origin is the marker, the camera sits at y = 0.5 looking down.
TEST_F(LiveFeedTest, TheDevicePoseIsTheCameraInTheFirstTargetsFrame) {
    ASSERT_TRUE(feed->ObserveMarker(7, {FaceOn(0.5), StatusInfo::NORMAL}));
    feed->Commit();
    CodetagBehaviour* marker = Marker(7);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->InstanceId.DataType, CodetagDataType::NUMERIC);
    EXPECT_EQ(StatusText(marker->targetStatus()), "TRACKED/NORMAL");
    ExpectNear(marker->transform().position(), {0, 0, 0});
    ExpectNear(marker->transform().up(), {0, 1, 0});

    const zelto::Transform& camera = ar().arCamera()->transform();
    ExpectNear(camera.position(), {0, 0.5f, 0});
    ExpectNear(camera.forward(), {0, -1, 0});
    ExpectNear(camera.up(), {0, 0, 1});  // the top of the picture towards the print's top
    EXPECT_EQ(StatusText(ar().devicePose()->targetStatus()), "TRACKED/NORMAL");
    ExpectNear(ar().devicePose()->transform().position(), {0, 0.5f, 0});

    // The camera moves 0.1 m to the right: the marker appears 0.1 m to its left.
    feed->ObserveMarker(7, {FaceOn(0.5, -0.1), StatusInfo::NORMAL});
    feed->ObserveTarget("Astronaut", {FaceOn(0.5, 0.1), StatusInfo::NORMAL});
    feed->Commit();
    ExpectNear(camera.position(), {0.1f, 0.5f, 0});
    ExpectNear(marker->transform().position(), {0, 0, 0});
    ExpectNear(astronaut->transform().position(), {0.2f, 0, 0});
}

// Frame by frame: what is seen, and what every observer then holds.
TEST_F(LiveFeedTest, StatusesFollowWhatIsSeenAndWhatTheDevicePoseHolds) {
    const struct {
        const char* what;
        bool marker, image;
        StatusInfo imageQuality;
        const char* device;
        const char* markerStatus;  // "gone": no clone
        const char* imageStatus;
    } frames[] = {
        {"nothing yet", false, false, StatusInfo::NORMAL, "LIMITED/INITIALIZING", "gone", "NO_POSE/NOT_OBSERVED"},
        {"the marker", true, false, StatusInfo::NORMAL, "TRACKED/NORMAL", "TRACKED/NORMAL", "NO_POSE/NOT_OBSERVED"},
        {"both", true, true, StatusInfo::NORMAL, "TRACKED/NORMAL", "TRACKED/NORMAL", "TRACKED/NORMAL"},
        {"the marker alone: the image is held", true, false, StatusInfo::NORMAL, "TRACKED/NORMAL", "TRACKED/NORMAL",
         "EXTENDED_TRACKED/NORMAL"},
        {"the image alone: the marker is held", false, true, StatusInfo::NORMAL, "TRACKED/NORMAL",
         "EXTENDED_TRACKED/NORMAL", "TRACKED/NORMAL"},
        {"nothing: lost", false, false, StatusInfo::NORMAL, "LIMITED/RELOCALIZING", "gone", "NO_POSE/NOT_OBSERVED"},
        {"the image, blurred", false, true, StatusInfo::EXCESSIVE_MOTION, "LIMITED/EXCESSIVE_MOTION", "gone",
         "LIMITED/EXCESSIVE_MOTION"},
        {"the image, poorly fitted", false, true, StatusInfo::INSUFFICIENT_FEATURES, "LIMITED/INSUFFICIENT_FEATURES",
         "gone", "LIMITED/INSUFFICIENT_FEATURES"},
        {"the marker back", true, false, StatusInfo::NORMAL, "TRACKED/NORMAL", "TRACKED/NORMAL",
         "EXTENDED_TRACKED/NORMAL"},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.what);
        if (f.marker) feed->ObserveMarker(3, {FaceOn(0.5), StatusInfo::NORMAL});
        if (f.image) feed->ObserveTarget("Astronaut", {FaceOn(0.6, 0.2), f.imageQuality});
        feed->Commit();
        Frames(1, DT);  // a clone that went is destroyed at the frame's end
        EXPECT_EQ(StatusText(ar().devicePose()->targetStatus()), f.device);
        CodetagBehaviour* marker = Marker(3);
        EXPECT_EQ(marker ? StatusText(marker->targetStatus()) : "gone", f.markerStatus);
        EXPECT_EQ(StatusText(astronaut->targetStatus()), f.imageStatus);
        EXPECT_EQ(StatusText(*ar().player().StatusOf("Astronaut")), f.imageStatus) << "the player holds it too";
    }
}

TEST_F(LiveFeedTest, NamesAndIdsOutsideTheSessionAreRefused) {
    EXPECT_FALSE(feed->ObserveTarget("Nobody", {FaceOn(0.5), StatusInfo::NORMAL}));
    EXPECT_FALSE(feed->ObserveTarget("Codetag", {FaceOn(0.5), StatusInfo::NORMAL})) << "seen only through instances";
    EXPECT_FALSE(feed->ObserveMarker(50, {FaceOn(0.5), StatusInfo::NORMAL}));
    EXPECT_FALSE(feed->ObserveMarker(-1, {FaceOn(0.5), StatusInfo::NORMAL}));
    feed->Commit();
    EXPECT_FALSE(feed->hasWorld());
}

// The engine's pose of a target from the trackers' frames, on rotations whose
// answer is known: the print's normal is the engine's y, its top the engine's z.
TEST(EnginePoseInCamera, TurnsTheTrackersFramesIntoTheEngines) {
    const struct {
        const char* what;
        std::array<double, 9> rotation;
        zelto::Vector3 up, forward;  // the target's y and z axes in the engine's camera frame
    } cases[] = {
        {"face-on, top up", {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, -1}, {0, 1, 0}},
        {"lying flat ahead, top away", {1, 0, 0, 0, 0, -1, 0, 1, 0}, {0, 1, 0}, {0, 0, 1}},
        {"face-on, turned upside down", {-1, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 0, -1}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CameraPose p;
        p.rotation = c.rotation;
        p.translation = {0.1, 0.2, 0.7};
        const Pose e = EnginePoseInCamera(p);
        ExpectNear(e.position, {0.1f, -0.2f, 0.7f});
        ExpectNear(e.rotation * zelto::Vector3::up(), c.up);
        ExpectNear(e.rotation * zelto::Vector3::forward(), c.forward);
    }
}

}  // namespace
