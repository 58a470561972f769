// The session recorder: what it records plays back as it was observed, frame
// for frame; its statuses for every refusal and failure; the file is written
// atomically (never half a recording under its name), a disk running full
// ends it whole and shorter; cleaning keeps the recording being written;
// sharing hands the file to the desktop opener as one argument.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <filesystem>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/trekora/ArTestSupport.h"
#include "support/ReadFile.h"
#include "trekora/SessionRecorder.h"
#include "trekora/World.h"
#include "zelto/Application.h"
#include "zelto/Screen.h"
#include "zelto/Storage.h"

using namespace trekora;

namespace {

// The parent folders are made first because a file stream doesn't create them. The stream is a
// temporary, so it closes at the end of its statement and the text is on disk when this returns.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The playback test reads the model, fusion provider, flash flag, guide views and box centre back
// from the recorded file, so a change to those values here has to be matched there.
const char* const HEADER = R"("device": {"model": "Tab", "fusionProvider": "PLATFORM_SENSOR_FUSION", "flash": false},
  "targets": [
  {"name": "Astronaut", "kind": "image", "width": 0.25, "height": 0.17},
  {"name": "Lander", "kind": "model", "guideViews": 3, "boundingBox": {"center": [0, 1, 0], "size": [2, 2, 2]}},
  {"name": "Codetag", "kind": "codetag", "printedSize": [0.1, 0.1]}])";

// Every kind of state and a moment, at times that are not whole frames.
const char* const TIMELINE = R"(
  {"t": 0, "device": {"status": "LIMITED", "info": "INITIALIZING", "pose": [0, 1.4, 0, 0.38268343, 0, 0, 0.9238795]},
           "camera": [0, 1.4, 0, 0.38268343, 0, 0, 0.9238795]},
  {"t": 0.25, "observers": {"Astronaut": {"status": "TRACKED", "info": "NORMAL", "pose": [0.1, 0.2, 0.3, 0, 0.6, 0, 0.8]}},
              "illumination": {"ambientIntensity": 800, "colorTemperature": 5600.5}},
  {"t": 0.33, "planes": {"Floor": {"pose": [0, 0, 1.5, 0, 0, 0, 1], "extent": [2, 3]}},
              "codetags": {"appear": [{"instance": "m7", "target": "Codetag", "id": {"type": "bytes", "value": "0aff"},
                                       "image": {"width": 1, "height": 1, "pixels": [1, 2, 3, 4]}}]},
              "observers": {"m7": {"status": "TRACKED", "info": "NORMAL", "pose": [0, 0, 0.3, 0, 0, 0, 1]}}},
  {"t": 0.5, "device": {"status": "TRACKED", "info": "NORMAL"}, "press": {"button": "Red", "down": true},
             "planes": {"Floor": {"extent": [4, 4]}}, "illumination": null},
  {"t": 0.71, "observers": {"Lander": {"status": "LIMITED", "info": "WRONG_SCALE"},
                            "Astronaut": {"pose": [0.1, 0.2, 0.35, 0, 0.6, 0, 0.8]}},
              "codetags": {"disappear": ["m7"]}, "planes": {"Floor": null}},
  {"t": 0.9, "device": {"status": "EXTENDED_TRACKED", "info": "RELOCALIZING"}})";

// What a frame of the engine shows: statuses, poses, camera, planes, light and the moments raised in it.
std::string Observed(ArEngine& ar, const std::vector<std::string>& moments) {
    // The text is compared character by character between the live run and the replay. A bare {}
    // prints a float in the shortest form that reads back to the same value, so equal text means
    // equal numbers, without a tolerance.
    const SessionPlayer& p = ar.player();
    auto status = [](const TargetStatus& s) { return std::string(ToString(s.Status)) + "/" + std::string(ToString(s.StatusInfo)); };
    std::string out = "device " + status(p.deviceStatus());
    // The result of StatusOf is dereferenced unchecked, so both names have to be targets of the
    // session being played.
    for (const char* name : {"Astronaut", "Lander"}) out += fmt::format(" {} {}", name, status(*p.StatusOf(name)));
    const Session* s = p.session();
    // The slot number is part of the text, so a replay has to number its slots as the live run
    // did, as well as give the same poses. A slot without a pose adds nothing. Of the rotation
    // only y is printed, the axis Astronaut is turned about (y 0.6, w 0.8).
    for (uint32_t slot = 0; slot < p.slotCount(); ++slot) {
        Pose pose;
        if (p.SlotPose(slot, pose))
            out += fmt::format(" pose{}({},{},{},{})", slot, pose.position.x, pose.position.y, pose.position.z, pose.rotation.y);
    }
    // Markers are listed by their key in the session, such as m7, and just while they are in view,
    // so a marker that leaves a frame early or late makes that frame's text differ.
    for (uint32_t a = 0; a < s->appearances.size(); ++a)
        if (p.AppearanceInView(a)) out += " " + s->appearances[a].key + " " + status(p.SlotStatus(s->appearances[a].slot));
    if (ar.arCamera()) {
        const auto c = ar.arCamera()->transform().position();
        out += fmt::format(" camera({},{},{})", c.x, c.y, c.z);
    }
    for (size_t i = 0; i < ar.world().planeCount(); ++i) {
        const DetectedPlane& plane = ar.world().plane(i);
        out += fmt::format(" {}[{}x{}@{}]", plane.name, plane.extent.x, plane.extent.y, plane.pose.position.z);
    }
    // Both values are optional and an absent one leaves its word out, so a light estimate that
    // ends at a different frame in the replay shows up as a difference.
    const LightEstimate& light = ar.world().illumination();
    if (light.ambientIntensity) out += fmt::format(" lux {}", *light.ambientIntensity);
    if (light.colorTemperature) out += fmt::format(" K {}", *light.colorTemperature);
    for (const auto& m : moments) out += " " + m;
    return out;
}

// Gives a test its own engine and its own data folder, and gathers what the recorder's events
// report. The members are public because the lambdas in the case tables reach them from outside,
// through a reference to this class.
class SessionRecorderTest : public trekoratest::ArTest {
public:
    SessionRecorderTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder is named after the running test, so tests don't see one another's recordings.
        // A parameterised test has a slash in its name and so gets a nested folder, which
        // create_directories handles.
        dataDir = std::filesystem::temp_directory_path() / "korvamo-recorder-test" / info->name();
        // A killed run doesn't reach the destructor and leaves its files behind. They have to go
        // first, since tests expect numbering to begin at recording-1.json.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        zelto::Application::Of(engine).SetAppDataFolder(dataDir);
        // TIMELINE holds a "press" entry, so the kind is registered before a test passes that text
        // to UseSession. The engine's registered kinds are also what the tests hand to
        // Session::Load when they read a recording back.
        ar().RegisterEntryKind("press");
    }
    ~SessionRecorderTest() override { std::filesystem::remove_all(dataDir); }

    // Points recorder at the new component and adds its events to the shared vectors. A test that
    // makes several recorders this way has to clear those vectors between them. Start and stop
    // events carry the status as a plain number, for example 2 for a start that succeeded and 3
    // for a requested stop.
    SessionRecorder* AddRecorder() {
        recorder = engine.CreateSceneObject("Recorder")->Attach<SessionRecorder>();
        recorder->OnRecordingStarted.AddListener([this](int s) { started.push_back(s); });
        recorder->OnRecordingStopped.AddListener([this](int s) { stopped.push_back(s); });
        recorder->OnStorageCleaned.AddListener([this](bool ok) { cleaned.push_back(ok); });
        recorder->OnShareRequested.AddListener([this](bool ok) { shared.push_back(ok); });
        return recorder;
    }
    // A running engine playing TIMELINE with a recorder beside it.
    void Running() {
        // The camera has to be there before the engine starts: switching its object off is how the
        // tests below stop the engine. On return the session stands at 0 s and nothing is being
        // recorded yet.
        UseSession(HEADER, TIMELINE);
        AddCamera();
        AddRecorder();
        StartEngine();
    }
    // These hand the inherited engine and camera object to the case tables' lambdas, which are not
    // members of the fixture.
    zelto::Engine& eng() { return engine; }
    zelto::SceneObject* camera() { return cameraObject; }
    std::filesystem::path Folder() const { return dataDir / SessionRecorder::RECORDINGS_FOLDER; }

    std::filesystem::path dataDir;
    SessionRecorder* recorder = nullptr;
    std::vector<int> started, stopped;
    std::vector<bool> cleaned, shared;
};

TEST_F(SessionRecorderTest, ARecordingPlaysBackFrameForFrameWhatTheEngineObserved) {
    // The steps of Running() are written out here because it returns with the engine already
    // started. The OnStarted subscription below has to be in place before that, so that the
    // recording includes the session's first frame.
    UseSession(HEADER, TIMELINE);
    AddCamera();
    AddRecorder();
    std::vector<std::string> moments;
    ar().OnSessionEvent.Subscribe([&](const SessionExtension& e) { moments.push_back(e.kind + e.payload.dump()); });
    // Recording from the engine's start, as the program's --record does.
    ar().OnStarted.Subscribe([this] { recorder->StartRecording(); });
    std::vector<std::string> live;
    // Moments are cleared after every step, also before the engine runs, so an event counts for
    // the frame that raised it and a shift by one frame fails the comparison.
    for (int i = 0; i < 14; ++i) {
        engine.Step(DT);
        if (ar().IsRunning()) live.push_back(Observed(ar(), moments));
        moments.clear();
    }
    EXPECT_EQ(recorder->status(), RecordingStatus::RUNNING);
    recorder->StopRecording();
    ASSERT_EQ(started, std::vector<int>{2});
    ASSERT_EQ(stopped, std::vector<int>{3});
    const auto file = recorder->lastRecording();
    EXPECT_EQ(file, Folder() / "recording-1.json");

    // Another engine plays the file.
    zelto::Engine other;
    // The replaying engine gets a data folder of its own, apart from the one that holds the
    // recording.
    zelto::Application::Of(other).SetAppDataFolder(dataDir / "other");
    ArEngine& replay = ArEngine::Of(other);
    replay.RegisterEntryKind("press");
    std::shared_ptr<const Session> session;
    ASSERT_NO_THROW(session = Session::Load(file, replay.entryKinds()));
    EXPECT_EQ(session->device.model, "Tab");
    EXPECT_EQ(session->device.fusionProvider, FusionProvider::PLATFORM_SENSOR_FUSION);
    EXPECT_FALSE(session->device.camera.flash);
    ASSERT_EQ(session->targets.size(), 3u);
    EXPECT_EQ(session->targets[1].guideViews, 3);
    EXPECT_FLOAT_EQ(session->targets[1].boundingBox.center.y, 1.0f);
    // The engine starts in frame 2, which is 0 s, so frame 14 is at 12 * 0.1 = 1.2 s. The
    // timeline's last entry is at 0.9 s, so the length has to come from the run and not from the
    // last change. The small tolerance allows for summed float steps.
    EXPECT_NEAR(session->duration, 1.2, 1e-6) << "it lasts as long as it ran";
    replay.UseSession(session);
    replay.Launch();
    other.CreateSceneObject("ARCamera")->Attach<ArCameraBehaviour>();
    replay.OnSessionEvent.Subscribe([&](const SessionExtension& e) { moments.push_back(e.kind + e.payload.dump()); });
    std::vector<std::string> played;
    // The same number of steps as the live run. Both loops keep just the frames in which the
    // engine runs, so the size check below also fails if the two engines start at different steps.
    for (int i = 0; i < 14; ++i) {
        other.Step(DT);
        if (replay.IsRunning()) played.push_back(Observed(replay, moments));
        moments.clear();
    }
    ASSERT_EQ(played.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) EXPECT_EQ(played[i], live[i]) << "frame " << i;
    // The run saw every kind the format holds.
    std::string all;
    // Two runs that showed nothing would also compare equal, so the live text is searched for what
    // the timeline should have produced.
    for (const auto& l : live) all += l + "\n";
    for (const char* seen : {"EXTENDED_TRACKED", "m7 TRACKED/NORMAL", "Floor[2x3@1.5]", "Floor[4x4@1.5]", "lux 800",
                             "K 5600.5", R"(press{"button":"Red","down":true})", "Lander LIMITED/WRONG_SCALE"})
        EXPECT_NE(all.find(seen), std::string::npos) << seen << " in\n" << all;
}

TEST_F(SessionRecorderTest, EveryRefusedStartReportsItsStatusAndLeavesNoFile) {
    struct Case {
        const char* name;
        std::function<void(SessionRecorderTest&)> setUp;
        RecordingStatus expected;
    };
    const Case cases[] = {
        {"inside the editor", [](SessionRecorderTest& t) { zelto::Application::Of(t.eng()).SetEditorMode(true); },
         RecordingStatus::EDITOR_PLAY_MODE_NOT_SUPPORTED},
        {"the engine stopped", [](SessionRecorderTest& t) { t.camera()->SetActive(false); },
         RecordingStatus::SOURCES_NOT_AVAILABLE},
        {"no data folder", [](SessionRecorderTest& t) { zelto::Application::Of(t.eng()).SetAppDataFolder(""); },
         RecordingStatus::STORAGE_LOCATION_NOT_FOUND},
        {"a file where the folder goes",
         [](SessionRecorderTest& t) { WriteFile(t.Folder(), "x"); },
         RecordingStatus::STORAGE_LOCATION_NOT_FOUND},
        {"too little free space",
         [](SessionRecorderTest& t) {
             // A made-up answer of 1000 bytes stands for a nearly full disk. It is set on the
             // recorder, so it goes away with that recorder when the next case begins.
             t.recorder->SetFreeSpaceQuery([](const std::filesystem::path&) { return std::optional<uint64_t>(1000); });
         },
         RecordingStatus::INSUFFICIENT_FREE_SPACE},
    };
    Running();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        started.clear();
        // A fresh recorder per case, so that a status left by the previous refusal can't pass for
        // this one's. The frame in between lets the old object go before the new one is made.
        engine.Destroy(&recorder->sceneObject());
        Frames(1, DT);
        AddRecorder();
        // Has to come after AddRecorder, because the free space case changes the recorder that
        // t.recorder points to at that moment.
        c.setUp(*this);
        recorder->StartRecording();
        EXPECT_EQ(started, std::vector<int>{static_cast<int>(c.expected)});
        EXPECT_EQ(recorder->status(), c.expected);
        EXPECT_FALSE(recorder->recording());
        std::error_code ec;
        // In the case with a file in the folder's place the path exists but is no directory, so
        // the first half accepts it. The error code overloads keep a missing path from throwing.
        EXPECT_TRUE(!std::filesystem::is_directory(Folder(), ec) || std::filesystem::is_empty(Folder(), ec));
        // Back to a state where recording works.
        zelto::Application::Of(engine).SetEditorMode(false);
        // Everything a case may have changed is put back whichever case ran, and removing Folder()
        // also deletes the plain file of the fourth case. The last frame gives the engine a chance
        // to run again once its camera is active.
        zelto::Application::Of(engine).SetAppDataFolder(dataDir);
        std::filesystem::remove_all(Folder());
        cameraObject->SetActive(true);
        Frames(1, DT);
    }
}

TEST_F(SessionRecorderTest, ASecondStartIsRefusedAndTheRunningRecordingGoesOn) {
    Running();
    recorder->StartRecording();
    // Made by hand and not with AddRecorder, which would repoint recorder and mix both recorders'
    // events in one vector.
    auto* second = engine.CreateSceneObject("Second")->Attach<SessionRecorder>();
    std::vector<int> secondStarted;
    second->OnRecordingStarted.AddListener([&](int s) { secondStarted.push_back(s); });
    second->StartRecording();
    // The running recorder is refused as well when asked again. Its event reports 9 while its
    // status() stays RUNNING, unlike a refusal with nothing running, where status() takes the
    // refusal's value.
    recorder->StartRecording();
    EXPECT_EQ(secondStarted, std::vector<int>{9});
    EXPECT_EQ(started, (std::vector<int>{2, 9}));
    EXPECT_EQ(recorder->status(), RecordingStatus::RUNNING) << "the refusal does not touch the running one";
    Frames(3, DT);
    recorder->StopRecording();
    EXPECT_EQ(stopped, std::vector<int>{3});
    EXPECT_NO_THROW(Session::Load(recorder->lastRecording(), ar().entryKinds()));
}

TEST_F(SessionRecorderTest, TheRecordingIsNeverUnderItsNameUntilItIsWhole) {
    Running();
    recorder->StartRecording();
    Frames(5, DT);
    // The final path is known while recording, although no file has that name yet; the data goes
    // to the temporary path derived from it.
    const auto target = recorder->currentRecording();
    const auto temp = zelto::AtomicFile::TempPathOf(target);
    EXPECT_FALSE(std::filesystem::exists(target));
    ASSERT_TRUE(std::filesystem::exists(temp));
    EXPECT_THROW(Session::Load(temp, ar().entryKinds()), SessionError) << "the part written so far is cut";
    recorder->StopRecording();
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_NO_THROW(Session::Load(target, ar().entryKinds()));
    // A second recording takes the next name; the first is kept.
    recorder->StartRecording();
    Frames(2, DT);
    recorder->StopRecording();
    EXPECT_EQ(recorder->lastRecording(), Folder() / "recording-2.json");
    EXPECT_TRUE(std::filesystem::exists(target));
}

// One way for a recording to end before the test stops it. act brings it about, with room being
// the free space the recorder is told of, and status is the number the stop event has to carry.
struct EarlyStop {
    const char* name;
    std::function<void(SessionRecorderTest&, uint64_t& room)> act;
    int status;
};
const EarlyStop kEarlyStops[] = {
    {"DiskRunsFull", [](SessionRecorderTest&, uint64_t& room) { room = 10; }, 7},
    {"ScreenTurns",
     [](SessionRecorderTest& t, uint64_t&) {
         zelto::Screen::Of(t.eng()).SetOrientation(zelto::ScreenOrientation::LandscapeLeft);
     },
     8},
    {"EngineStops", [](SessionRecorderTest& t, uint64_t&) { t.camera()->SetActive(false); }, 4},
    {"RecorderDisabled", [](SessionRecorderTest& t, uint64_t&) { t.recorder->SetEnabled(false); }, 3},
};

// The fixture is already a test class, so just the parameter interface is added to it.
class EarlyStopTest : public SessionRecorderTest, public ::testing::WithParamInterface<EarlyStop> {};

TEST_P(EarlyStopTest, LeavesTheRecordingWholeAndShorter) {
    // Starts at 2^40 bytes, ample for the check at the start. The query reads the variable by
    // reference, so when act lowers it to 10 the recorder gets the new figure the next time it
    // asks.
    uint64_t room = 1ull << 40;
    Running();
    recorder->SetFreeSpaceQuery([&](const std::filesystem::path&) { return std::optional<uint64_t>(room); });
    recorder->StartRecording();
    Frames(4, DT);  // to 0.4 s
    GetParam().act(*this, room);
    // These frames take the session to 1.0 s. A recording that ignored the event would be about
    // that long and fail the 0.6 limit below, while one ended near 0.4 s fits between the two
    // bounds.
    Frames(6, DT);
    ASSERT_EQ(stopped, std::vector<int>{GetParam().status});
    ASSERT_FALSE(recorder->lastRecording().empty());
    auto session = Session::Load(recorder->lastRecording(), ar().entryKinds());
    EXPECT_LT(session->duration, 0.6) << "it ends where it stopped";
    EXPECT_GE(session->duration, 0.3);
    EXPECT_FALSE(std::filesystem::exists(zelto::AtomicFile::TempPathOf(recorder->lastRecording())));
    EXPECT_FALSE(recorder->recording());
}

// The case's name becomes the end of the test's name, where GoogleTest accepts letters, digits and
// underscores, so the names in the table have no spaces.
INSTANTIATE_TEST_SUITE_P(SessionRecorder, EarlyStopTest, ::testing::ValuesIn(kEarlyStops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionRecorderTest, CleaningDeletesStoredRecordingsButKeepsTheOneBeingWritten) {
    Running();
    recorder->StartRecording();
    Frames(2, DT);
    recorder->StopRecording();
    WriteFile(Folder() / ".recording-9.json.part", "{\"header\":");  // left by a killed run
    // Three files are now in play: the finished recording-1.json, the cut leftover, and the
    // temporary file of the recording just begun, which looks like the leftover but has to survive
    // the cleaning.
    recorder->StartRecording();
    Frames(2, DT);
    recorder->CleanStorage();
    EXPECT_EQ(cleaned, std::vector<bool>{true});
    EXPECT_FALSE(std::filesystem::exists(Folder() / "recording-1.json"));
    EXPECT_FALSE(std::filesystem::exists(Folder() / ".recording-9.json.part"));
    EXPECT_TRUE(recorder->recording());
    // More frames are written after the cleaning, so the load below shows that the file could
    // still be added to and completed, not merely that it was there.
    Frames(2, DT);
    recorder->StopRecording();
    EXPECT_EQ(stopped.back(), 3);
    EXPECT_NO_THROW(Session::Load(recorder->lastRecording(), ar().entryKinds())) << "the running one was kept";

    zelto::Application::Of(engine).SetAppDataFolder("");
    recorder->CleanStorage();
    EXPECT_EQ(cleaned.back(), false) << "no storage to clean";
}

TEST_F(SessionRecorderTest, SharingHandsTheSavedFileToTheOpenerAsOneArgument) {
    Running();
    // With nothing saved the request still raises its event, with false.
    recorder->ShareRecording();
    EXPECT_EQ(shared, std::vector<bool>{false}) << "nothing saved yet";

    // A folder name with spaces and shell characters stays one argument.
    dataDir = dataDir / "my data; $(touch x)";
    zelto::Application::Of(engine).SetAppDataFolder(dataDir);
    recorder->StartRecording();
    Frames(2, DT);
    recorder->StopRecording();
    // Kept beside the data folder, so the oddly named path is used for the recording alone. The
    // script finds this file through the environment variable, which has to be set before the
    // opener is started.
    const auto out = dataDir.parent_path() / "opener-args.txt";
    setenv("FAKE_OPENER_OUT", out.c_str(), 1);
    auto& app = zelto::Application::Of(engine);
    app.UseDesktopOpener(std::string(KORVAMO_SOURCE_DIR) + "/tests/data/fake-opener.sh");
    recorder->ShareRecording();
    // The opener is a separate process, so its output can be read reliably once it has ended.
    app.WaitForOpeners();
    unsetenv("FAKE_OPENER_OUT");
    EXPECT_EQ(shared, (std::vector<bool>{false, true}));
    ASSERT_EQ(app.sharedFiles().size(), 1u);
    // The first line is the number of arguments and the second the path. Had the path been split
    // at its spaces, the count would be above 1.
    EXPECT_EQ(testsupport::ReadFile(out), "1\n" + recorder->lastRecording().string() + "\n");
    // A shell would have run the $(touch x) in the folder's name and left a file x in the working
    // directory.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "x"));

    // An opener that cannot start is a failed share.
    app.UseDesktopOpener((dataDir / "no-such-opener").string());
    // The failed attempt adds one more false to the list, and the earlier successful share stays
    // recorded as it was.
    recorder->ShareRecording();
    EXPECT_EQ(shared, (std::vector<bool>{false, true, false}));
}

TEST(StorageTest, FreeSpaceOfAFolderNotMadeYetIsThatOfTheFolderItGoesIn) {
    const auto base = std::filesystem::temp_directory_path();
    const auto here = zelto::FreeSpace(base);
    ASSERT_TRUE(here.has_value());
    // Two missing levels, so looking just one folder up isn't enough: the search has to climb
    // until it reaches a folder that exists.
    const auto below = zelto::FreeSpace(base / "korvamo-no-such" / "deeper");
    ASSERT_TRUE(below.has_value());
    // Other programs may write to the disk between the two queries, so the figures may differ by
    // up to 64 MiB (67,108,864 bytes).
    EXPECT_NEAR(static_cast<double>(*below), static_cast<double>(*here), 64.0 * 1024 * 1024);
}

}  // namespace
