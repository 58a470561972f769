/*
 * Plays recorded sessions through the AR engine and checks what reaches observers, the camera,
 * handlers and scene components, and at which frame. A test sets a session as text, adds a camera
 * and observers, then steps the engine by fixed times while the player applies the timeline
 * entries that fall due. Status changes are noted with their frame number in a shared list, which
 * makes order, timing and missing or repeated reports visible in one comparison. Further tests
 * pause, seek and loop the clock, clone codetag instances, drop anchors and build everything from
 * a scene file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArTestSupport.h"
#include "trekora/AnchorBehaviour.h"
#include "trekora/CodetagBehaviour.h"
#include "trekora/DevicePoseBehaviour.h"
#include "trekora/Install.h"
#include "trekora/ObserverEventHandler.h"
#include "trekora/TargetObservers.h"
#include "zelto/SceneLoader.h"
#include "zelto/Text.h"
#include "zelto/TypeRegistry.h"

using namespace trekora;

namespace playbacktest {

// Notes the status it sees in its per-frame step, and counts bound calls.
class Watcher : public zelto::SwitchableComponent {
public:
    // A checked reference: once the observer is destroyed it yields null, and the update step then
    // notes nothing.
    zelto::Ref<Observer> watched;
    // One entry per update while the observer lives, so index 6 holds what the seventh update saw.
    std::vector<std::string> seen;
    int found = 0, lost = 0;
    void OnUpdate() override {
        if (Observer* o = watched.get()) seen.push_back(std::string(ToString(o->targetStatus().Status)));
    }
    void Found() { ++found; }
    void Lost() { ++lost; }
};

}  // namespace playbacktest

// The scene file test finds this component, its field and its two operations by these strings.
// Renaming one of them here means changing the scene text too.
ZELTO_COMPONENT(playbacktest::Watcher, "PlaybackTestWatcher") {
    t.Field("watched", &playbacktest::Watcher::watched);
    t.Operation("Found", &playbacktest::Watcher::Found);
    t.Operation("Lost", &playbacktest::Watcher::Lost);
}

namespace {

using playbacktest::Watcher;

// A fragment of a session's header, not a whole document, so tests can put further keys in front
// of it. An observer gets reports only if its type fits the kind given here.
const char* const TARGETS = R"("targets": [
  {"name": "Astronaut", "kind": "image", "width": 0.25, "height": 0.17},
  {"name": "Drone", "kind": "image"},
  {"name": "Lander", "kind": "model", "guideViews": 3},
  {"name": "Codetag", "kind": "codetag"}])";

// Astronaut: tracked at 0.5, extended at 1.0, lost at 1.5.
const char* const ASTRONAUT = R"(
  {"t": 0, "device": {"status": "LIMITED", "info": "INITIALIZING"}},
  {"t": 0.5, "observers": {"Astronaut": {"status": "TRACKED", "info": "NORMAL", "pose": [1, 2, 3, 0, 0, 0, 1]}}},
  {"t": 0.7, "observers": {"Astronaut": {"pose": [1, 2, 4, 0, 0.7071068, 0, 0.7071068]}}},
  {"t": 1.0, "observers": {"Astronaut": {"status": "EXTENDED_TRACKED"}}},
  {"t": 1.5, "observers": {"Astronaut": {"status": "NO_POSE", "info": "NOT_OBSERVED"}}},
  {"t": 2.0, "camera": [0, 1.5, 0, 0, 0, 0, 1]})";

class PlaybackTest : public trekoratest::ArTest {
protected:
    // Frame numbers of each status change of an observer.
    void Record(Observer* o) {
        // An entry reads like "Astronaut TRACKED NORMAL @7": target name, status, info, and the
        // frame in which the event arrived.
        o->OnTargetStatusChanged.Subscribe([this](Observer* b, TargetStatus s) {
            changes.push_back(zelto::Format("{0} {1} {2} @{3}", b->TargetName, s.Status, s.StatusInfo, engine.frame()));
        });
    }
    std::vector<std::string> changes;
};

TEST_F(PlaybackTest, StatusEventsArriveAtTheirFramesBeforeThePerFrameSteps) {
    UseSession(TARGETS, ASTRONAUT);
    AddCamera();
    auto* astronaut = AddObserver<ImageTargetBehaviour>("Astronaut");
    Record(astronaut);
    auto* watcher = engine.CreateSceneObject("Watcher")->Attach<Watcher>();
    watcher->watched = astronaut;
    // With steps of 0.1 s the session clock reads 0 at frame 2, so an entry at time t arrives at
    // frame 2 + 10t: 0.5 at frame 7, 1.0 at 12 and 1.5 at 17. The entry at 1.0 names a status
    // only, and the info stays NORMAL from before.
    Frames(20, DT);
    EXPECT_EQ(changes, (std::vector<std::string>{"Astronaut TRACKED NORMAL @7", "Astronaut EXTENDED_TRACKED NORMAL @12",
                                                 "Astronaut NO_POSE NOT_OBSERVED @17"}));
    // Frame 7 is the watcher's 7th update: it saw the new status in the same frame.
    ASSERT_GE(watcher->seen.size(), 7u);
    EXPECT_EQ(watcher->seen[5], "NO_POSE");
    EXPECT_EQ(watcher->seen[6], "TRACKED");
}

TEST_F(PlaybackTest, ObserversAndTheCameraMoveToTheRecordedPoses) {
    UseSession(TARGETS, ASTRONAUT);
    auto* camera = AddCamera();
    auto* astronaut = AddObserver<ImageTargetBehaviour>("Astronaut");
    // Frame 7 is 0.5 s, the first pose. Two frames later, at 0.7 s, the second pose applies,
    // though that entry carries no status.
    Frames(7, DT);
    EXPECT_EQ(astronaut->transform().position(), (zelto::Vector3{1, 2, 3}));
    Frames(2, DT);
    EXPECT_EQ(astronaut->transform().position(), (zelto::Vector3{1, 2, 4}));
    // Compared as an angle with some tolerance, because the recorded quaternion is rounded to
    // seven digits.
    EXPECT_NEAR(zelto::Quaternion::Angle(astronaut->transform().rotation(), zelto::Quaternion::Euler(0, 90, 0)), 0, 0.01f);
    EXPECT_EQ(camera->transform().position(), zelto::Vector3::zero());
    // Brings the count to 22 frames, which is 2.0 s, where the camera's one entry lies.
    Frames(13, DT);
    EXPECT_EQ(camera->transform().position(), (zelto::Vector3{0, 1.5f, 0}));
}

TEST_F(PlaybackTest, PauseHoldsTheClockAndSeekReportsOnlyWhatDiffers) {
    UseSession(TARGETS, ASTRONAUT);
    AddCamera();
    auto* astronaut = AddObserver<ImageTargetBehaviour>("Astronaut");
    Record(astronaut);
    Frames(8, DT);  // tracked at frame 7
    SessionPlayer& player = ar().player();
    player.Pause();
    // Frames go on while the clock stays at 0.6, so frame numbers and session time part here.
    // Twenty paused frames and four more put the extended status at frame 32 instead of 12.
    Frames(20, DT);
    EXPECT_NEAR(player.time(), 0.6, 1e-6);
    EXPECT_EQ(changes.size(), 1u);
    player.Resume();
    Frames(4, DT);  // 1.0: extended
    ASSERT_EQ(changes.size(), 2u);

    changes.clear();
    // Seeks report inside the call, without a step, hence frame 32 in the entries. The first goes
    // from extended back to tracked and gives one report; the second lands in the same stretch and
    // gives none.
    player.Seek(0.55);  // back inside the tracked stretch
    player.Seek(0.6);   // nothing differs
    EXPECT_EQ(changes, std::vector<std::string>{"Astronaut TRACKED NORMAL @32"});
    EXPECT_EQ(astronaut->transform().position(), (zelto::Vector3{1, 2, 3})) << "the pose of that time";
    changes.clear();
    player.Seek(1.7);  // past the loss: one report, no tracked-extended-lost sequence
    EXPECT_EQ(changes, std::vector<std::string>{"Astronaut NO_POSE NOT_OBSERVED @32"});
    // Before 0.5 s the astronaut is unobserved, the same as after the loss, so this jump across
    // the whole tracked stretch reports nothing.
    player.Seek(0.1);
    EXPECT_EQ(changes.size(), 1u) << "lost already; the start holds nothing else";
    EXPECT_EQ(*player.StatusOf("Astronaut"), TargetStatus::NotObserved());
}

TEST_F(PlaybackTest, ALoopingSessionPlaysAgainFromTheStart) {
    UseSession(std::string(R"("duration": 1, "loop": true, )") + TARGETS,
               R"({"t": 0.2, "observers": {"Drone": {"status": "TRACKED", "info": "NORMAL"}}},
                  {"t": 0.6, "observers": {"Drone": {"status": "NO_POSE", "info": "NOT_OBSERVED"}}})");
    AddCamera();
    Record(AddObserver<ImageTargetBehaviour>("Drone"));
    Frames(24, DT);  // clock 2.2
    // The session lasts 1 s, so each lap shifts the pattern by ten frames: 4 and 8, then 14 and
    // 18, then 24 at clock 2.2. Starting over adds no report, since the drone is already without a
    // pose by then.
    EXPECT_EQ(changes, (std::vector<std::string>{"Drone TRACKED NORMAL @4", "Drone NO_POSE NOT_OBSERVED @8",
                                                 "Drone TRACKED NORMAL @14", "Drone NO_POSE NOT_OBSERVED @18",
                                                 "Drone TRACKED NORMAL @24"}));
    EXPECT_FALSE(ar().player().finished());
}

TEST_F(PlaybackTest, DeviceStatusReachesTheDeviceObserverOnlyWhileDeviceTrackingIsOn) {
    UseSession(TARGETS, R"({"t": 0, "device": {"status": "LIMITED", "info": "INITIALIZING", "pose": [0, 1, 0, 0, 0, 0, 1]}},
                           {"t": 0.3, "device": {"status": "TRACKED", "info": "NORMAL"}},
                           {"t": 0.5, "illumination": {"ambientIntensity": 500}},
                           {"t": 0.6, "illumination": null})");
    // Keeps the device observer off at the start, so that the test can switch it on by hand and
    // see the difference.
    AddConfiguration()->AutoStartDeviceTracking = false;
    AddCamera();
    StartEngine();
    DevicePoseBehaviour* device = ar().devicePose();
    Record(device);
    Frames(1, DT);
    EXPECT_EQ(device->targetStatus(), TargetStatus::NotObserved());
    device->SetEnabled(true);
    Frames(1, DT);  // the next AR step brings it up to date
    EXPECT_EQ(changes, std::vector<std::string>{"DevicePose LIMITED INITIALIZING @4"});
    EXPECT_EQ(device->transform().position(), (zelto::Vector3{0, 1, 0}));
    // Reaches 0.3 s, the entry that turns the device to TRACKED.
    Frames(1, DT);
    EXPECT_EQ(device->targetStatus().Status, Status::TRACKED);
    EXPECT_EQ(ar().player().deviceStatus().Status, Status::TRACKED);

    EXPECT_FALSE(ar().world().illumination().ambientIntensity);
    // Moves on to 0.5 s, where the estimate arrives; one frame later the null entry takes it away
    // again.
    Frames(2, DT);
    EXPECT_EQ(ar().world().illumination().ambientIntensity, 500.0f);
    Frames(1, DT);
    EXPECT_FALSE(ar().world().illumination().ambientIntensity) << "the estimate may be absent";
}

TEST_F(PlaybackTest, ObserversThatArriveLaterOrComeBackGetTheCurrentView) {
    UseSession(TARGETS, ASTRONAUT);
    AddCamera();
    Frames(8, DT);
    // The second argument names the scene object, while the target name stays Astronaut. The
    // observer arrives at 0.6 s, after the tracked entry, and must be given the current status,
    // not wait for the next change.
    auto* late = AddObserver<ImageTargetBehaviour>("Astronaut", "Late");
    Record(late);
    Frames(1, DT);
    EXPECT_EQ(changes, std::vector<std::string>{"Astronaut TRACKED NORMAL @9"});
    late->SetEnabled(false);
    // While disabled it keeps its last status, TRACKED, even though the session has moved on.
    // Enabling it again brings the one report it missed, which makes two in all.
    Frames(5, DT);  // extended at 12, missed while disabled
    EXPECT_EQ(late->targetStatus().Status, Status::TRACKED);
    late->SetEnabled(true);
    Frames(1, DT);
    EXPECT_EQ(late->targetStatus().Status, Status::EXTENDED_TRACKED);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(PlaybackTest, AnObserverOfAnotherKindGetsNoReportsAndAWarning) {
    UseSession(TARGETS, ASTRONAUT);
    AddCamera();
    // The session records an image target under this name, and this observer is of the cylinder
    // kind. Ten frames pass the entries at 0.5 and 0.7 s, yet the list must hold a single warning:
    // the mismatch is told once, not each frame.
    auto* wrong = AddObserver<CylinderTargetObserver>("Astronaut");
    Frames(10, DT);
    EXPECT_EQ(wrong->targetStatus(), TargetStatus::NotObserved());
    EXPECT_EQ(log->Texts(zelto::LogLevel::Warning),
              std::vector<std::string>{"The cylinder target observer 'Astronaut' on 'Astronaut' gets no reports: the "
                                       "session test.json records 'Astronaut' as a image target."});
}

TEST_F(PlaybackTest, CodetagInstancesAreClonesOfTheTemplateThatGoWhenTheyLeave) {
    UseSession(TARGETS, R"({"t": 0.2, "codetags": {"appear": [
                              {"instance": "m12", "target": "Codetag", "id": {"type": "numeric", "value": 12},
                               "image": {"width": 1, "height": 1, "pixels": [9, 8, 7, 6]}},
                              {"instance": "s", "target": "Codetag", "id": {"type": "string", "value": "hi"}}]},
                            "observers": {"m12": {"status": "TRACKED", "info": "NORMAL", "pose": [0, 0, 1, 0, 0, 0, 1]},
                                          "s": {"status": "LIMITED", "info": "UNKNOWN"}}},
                           {"t": 0.5, "codetags": {"disappear": ["m12"]}})");
    AddCamera();
    auto* tmpl = AddObserver<CodetagBehaviour>("Codetag", "Marker");
    auto* handler = tmpl->sceneObject().Attach<ObserverEventHandler>();
    auto* watcher = engine.CreateSceneObject("Watcher")->Attach<Watcher>();
    // The calls are bound as persistent ones on the template, and the clones carry them too: their
    // found and lost events reach this same watcher without being wired up again.
    handler->OnTargetLost.AddPersistentCall({watcher, [](zelto::Object& o) { static_cast<Watcher&>(o).Lost(); }});
    handler->OnTargetFound.AddPersistentCall({watcher, [](zelto::Object& o) { static_cast<Watcher&>(o).Found(); }});
    Frames(4, DT);  // appear at frame 4
    auto markers = ar().world().ObserversOfType<CodetagBehaviour>();
    // The template comes first, then the two clones in the order in which the session lets them
    // appear.
    ASSERT_EQ(markers.size(), 3u);
    CodetagBehaviour* m12 = markers[1];
    CodetagBehaviour* s = markers[2];
    EXPECT_TRUE(m12->isInstance());
    EXPECT_FALSE(tmpl->isInstance());
    EXPECT_EQ(m12->TargetName, "Codetag");
    EXPECT_EQ(m12->InstanceId.NumberValue, 12u);
    EXPECT_EQ(m12->InstanceImage->Pixels, (std::vector<uint8_t>{9, 8, 7, 6}));
    EXPECT_EQ(s->InstanceId.TextValue, "hi");
    EXPECT_FALSE(s->InstanceImage.has_value());
    EXPECT_EQ(m12->targetStatus().Status, Status::TRACKED);
    EXPECT_EQ(m12->transform().position(), (zelto::Vector3{0, 0, 1}));
    EXPECT_EQ(tmpl->targetStatus(), TargetStatus::NotObserved()) << "the template itself is never observed";
    // Both clones count, the second with a status of LIMITED. Neither adds to the lost count,
    // because a first status that passes the filter is found straight away.
    EXPECT_EQ(watcher->found, 2) << "each clone's handler starts with its instance's status";
    EXPECT_EQ(watcher->lost, 1) << "the template's content starts hidden";

    // Watches the clone's lifetime without holding it, so it can be tested after the clone is
    // gone.
    zelto::Ref<CodetagBehaviour> gone(m12);
    Frames(3, DT);  // disappear at frame 7
    // The leaving clone's handler reports the loss before the object is destroyed; the other clone
    // and the template stay.
    EXPECT_EQ(watcher->lost, 2);
    EXPECT_FALSE(gone) << "destroyed at the end of that frame";
    EXPECT_EQ(ar().world().ObserversOfType<CodetagBehaviour>().size(), 2u);
}

TEST_F(PlaybackTest, ADroppedAnchorReportsNoPoseAndTakesNoMoreReports) {
    UseSession(R"("targets": [{"name": "Chair", "kind": "anchor"}])",
               R"({"t": 0.1, "observers": {"Chair": {"status": "TRACKED", "info": "NORMAL", "pose": [1, 0, 1, 0, 0, 0, 1]}}},
                  {"t": 0.3, "observers": {"Chair": {"status": "LIMITED", "info": "RELOCALIZING"}}})");
    AddCamera();
    auto* anchor = AddObserver<AnchorBehaviour>("Chair");
    Record(anchor);
    Frames(3, DT);
    EXPECT_TRUE(anchor->configured());
    // Reports the loss at once, still in frame 3. The LIMITED entry at 0.3 s then falls within the
    // next five frames and must not show up in the list.
    anchor->Drop();
    Frames(5, DT);
    EXPECT_EQ(changes, (std::vector<std::string>{"Chair TRACKED NORMAL @3", "Chair NO_POSE NOT_OBSERVED @3"}));
    EXPECT_FALSE(anchor->configured());
    // Placing it again under the session's name reconnects it. The next step brings the session's
    // current status and pose, so the position given here lasts until then.
    anchor->PlaceAt("Chair", {2, 0, 2}, zelto::Quaternion::identity());
    Frames(1, DT);
    EXPECT_EQ(anchor->targetStatus(), (TargetStatus{Status::LIMITED, StatusInfo::RELOCALIZING}));
    EXPECT_EQ(anchor->transform().position(), (zelto::Vector3{1, 0, 1})) << "the session's pose takes over again";
}

TEST_F(PlaybackTest, TimelineKindsOfOtherPartsAreRaisedWhenReached) {
    ar().RegisterEntryKind("recorder");
    UseSession(TARGETS, R"({"t": 0.3, "recorder": {"status": 2}})");
    AddCamera();
    std::vector<std::string> got;
    ar().OnSessionEvent.Subscribe([&](const SessionExtension& e) {
        got.push_back(e.kind + " " + e.payload.dump() + " @" + std::to_string(engine.frame()));
    });
    Frames(10, DT);
    ar().player().Seek(0.5);
    // The entry at 0.3 s arrives at frame 5 with its payload intact. The seek goes back from 0.8
    // to 0.5 s, where the entry is already in the past.
    EXPECT_EQ(got, std::vector<std::string>{R"(recorder {"status":2} @5)"}) << "a seek does not raise it again";
}

// The whole path a scene file takes: observers with their measures, a handler
// whose found and lost calls are bound to another component's operations.
TEST_F(PlaybackTest, ASceneFilePlacesObserversAndBindsTheirEvents) {
    UseSession(TARGETS, ASTRONAUT);
    // The watcher refers to the id "astro", which is defined further down, so references have to
    // be resolved across the whole document. The event bindings name an object's id, a component
    // type and an operation, which must match what the watcher registers.
    auto doc = zelto::SceneDocument::Parse(R"({"objects": [
      {"name": "ARCamera", "components": [{"type": "ArCameraBehaviour"}, {"type": "ArConfiguration",
        "fields": {"AutoStartDeviceTracking": true, "MaxImageTargets": 5}}]},
      {"name": "Watcher", "id": "watcher", "components": [{"type": "PlaybackTestWatcher", "fields": {"watched": "astro"}}]},
      {"name": "Astronaut", "id": "astro", "components": [
        {"type": "ImageTargetBehaviour", "fields": {"TargetName": "Astronaut", "Width": 0.25, "Height": 0.17}},
        {"type": "ObserverEventHandler", "fields": {"StatusFilter": "TrackedOnly",
          "OnTargetFound": [{"target": "watcher", "component": "PlaybackTestWatcher", "method": "Found"}],
          "OnTargetLost": [{"target": "watcher", "component": "PlaybackTestWatcher", "method": "Lost"}]}}]},
      {"name": "Lander", "components": [{"type": "ModelTargetObserver",
        "fields": {"TargetName": "Lander", "GuideViewCount": 3, "ActiveGuideView": 2,
                   "BoundingBox": {"center": [0, 1, 0], "size": [1, 2, 1]}}}]},
      {"name": "Marker", "components": [{"type": "CodetagBehaviour", "fields": {"TargetName": "Codetag",
        "InstanceId": {"type": "bytes", "value": "c0ffee"}, "InstanceImage": null, "PrintedSize": [0.05, 0.05]}}]}
    ]})",
                                           "ar.json");
    auto roots = doc->Build(engine);
    ar().Launch();  // with the scene's configuration
    // The built objects are held until AR has launched; releasing them is what lets their start
    // steps and updates run.
    for (zelto::SceneObject* root : roots) root->SetHeld(false);
    Frames(20, DT);
    auto* watcher = engine.FindFirst<Watcher>();
    ASSERT_TRUE(watcher);
    // The field is typed as a general observer; the cast both proves the kind and gives access to
    // the height read from the file.
    auto* image = dynamic_cast<ImageTargetBehaviour*>(watcher->watched.get());
    ASSERT_TRUE(image);
    EXPECT_FLOAT_EQ(image->Height, 0.17f);
    EXPECT_EQ(watcher->found, 1);
    // The loss at 1.5 s adds no third event, as the target already counted as lost when it went to
    // extended tracking at 1.0 s.
    EXPECT_EQ(watcher->lost, 2) << "at the start and at extended tracking (the filter is TrackedOnly)";
    auto* lander = engine.FindFirst<ModelTargetObserver>();
    EXPECT_EQ(lander->activeGuideView(), 2);
    EXPECT_EQ(lander->boundingBox().size, (zelto::Vector3{1, 2, 1}));
    EXPECT_TRUE(lander->SetActiveGuideView(0));
    // With three guide views the valid indexes are 0 to 2, so 3 is refused.
    EXPECT_FALSE(lander->SetActiveGuideView(3));
    auto* marker = engine.FindFirst<CodetagBehaviour>();
    EXPECT_EQ(marker->InstanceId.HexText(), "c0ffee");
    EXPECT_TRUE(ar().devicePose()->enabled());
    EXPECT_EQ(ar().world().maxImageTargets(), 5);
}

TEST_F(PlaybackTest, TheBundledDemoPlaysThroughTheRecordingPlayMode) {
    // No session is set by hand here: the default install options have to bring in the demo.
    ASSERT_FALSE(Install(engine, {}));
    AddCamera();
    auto* astronaut = AddObserver<ImageTargetBehaviour>("Astronaut");
    Record(astronaut);
    // Long enough for the recording to show the target both coming and going, with a quiet log
    // throughout. The frame rate differs from the other tests, so just a minimum of changes is
    // asked for, not exact frames.
    Frames(600, 1.0f / 30.0f);  // 20 s
    EXPECT_EQ(log->Count(zelto::LogLevel::Error), 0u);
    EXPECT_EQ(log->Count(zelto::LogLevel::Warning), 0u);
    EXPECT_GE(changes.size(), 2u) << "the astronaut is found and lost";
    EXPECT_TRUE(ar().player().loop());
}

}  // namespace
