// The recording experience's pieces: the recorder UI (buttons, timer and the
// pop-up text of every status), the playback setup that switches a scene to
// its recording once and restores what the app started with, and the object
// that turns with the AR camera.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/AppStatics.h"
#include "platform/trekora/ArTestSupport.h"
#include "recording/CameraPoseAligner.h"
#include "recording/CustomSessionRecorder.h"
#include "recording/EditorRecordingPlayer.h"
#include "trekora/SessionRecorder.h"
#include "zelto/Application.h"
#include "zelto/SceneManager.h"
#include "zelto/Time.h"
#include "zelto/ui/Text.h"

using trekora::RecordingStatus;

namespace {

// Joins a real recorder to the UI component and gives it stand-alone objects for its buttons,
// pop-up and timer. Some tests drive the recorder and let its events reach the UI; others call the
// UI's handlers with bare status numbers, to get at results that a real recording would not easily
// produce.
class CustomSessionRecorderTest : public trekoratest::ArTest {
protected:
    CustomSessionRecorderTest() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // A folder named after the running test keeps the tests out of each other's recordings. It
        // is emptied here as well as in the destructor, since a run that broke off may have left
        // files behind.
        dataDir = std::filesystem::temp_directory_path() / "korvamo-recording-ui" / test->name();
        std::filesystem::remove_all(dataDir);
        zelto::Application::Of(engine).SetAppDataFolder(dataDir);
        UseSession("", R"({"t": 0, "device": {"status": "TRACKED", "info": "NORMAL"}})");
        AddCamera();
        auto* go = engine.CreateSceneObject("Recorder");
        recorder = go->Attach<trekora::SessionRecorder>();
        ui = go->Attach<CustomSessionRecorder>();
        ui->RecordButton = zelto::Ref<zelto::SceneObject>(record = engine.CreateSceneObject("Record"));
        ui->StopButton = zelto::Ref<zelto::SceneObject>(stop = engine.CreateSceneObject("Stop"));
        // The idle state is set up by hand: Record shown, Stop, pop-up and timer hidden, timer at
        // 00:00. A failed start must leave all but the pop-up alone, so ExpectIdle holds there
        // only because of this.
        stop->SetActive(false);
        popup = engine.CreateSceneObject("Popup");
        popup->SetActive(false);
        ui->InfoPopup = zelto::Ref<zelto::SceneObject>(popup);
        // Share and the info text are children of the pop-up. The checks read selfActive, the
        // object's own flag, so a hidden pop-up doesn't make its share button count as off.
        ui->ShareButton = zelto::Ref<zelto::SceneObject>(share = engine.CreateSceneObject("Share", &popup->transform()));
        info = engine.CreateSceneObject("Info", &popup->transform())->Attach<zelto::Text>();
        ui->InfoText = zelto::Ref<zelto::Text>(info);
        timer = engine.CreateSceneObject("Timer")->Attach<zelto::Text>();
        timer->sceneObject().SetActive(false);
        timer->SetText("00:00");
        ui->Timer = zelto::Ref<zelto::Text>(timer);
        // The editor's bindings.
        recorder->OnRecordingStarted.AddListener([this](int s) { ui->RecordingStarted(s); });
        // The events carry the status as a plain int, the same numbers that the tests below pass
        // to the handlers directly.
        recorder->OnRecordingStopped.AddListener([this](int s) { ui->RecordingStopped(s); });
        recorder->OnStorageCleaned.AddListener([this](bool ok) { ui->StorageCleaned(ok); });
        recorder->OnShareRequested.AddListener([this](bool ok) { ui->ShareRequested(ok); });
    }
    ~CustomSessionRecorderTest() override { std::filesystem::remove_all(dataDir); }

    void ExpectIdle() {
        EXPECT_TRUE(record->selfActive());
        EXPECT_FALSE(stop->selfActive());
        EXPECT_FALSE(timer->sceneObject().selfActive());
        EXPECT_EQ(timer->text, "00:00");
    }
    void ExpectPopup(const std::string& text, bool withShare) {
        EXPECT_TRUE(popup->selfActive());
        EXPECT_EQ(info->text, text);
        EXPECT_EQ(share->selfActive(), withShare);
    }

    std::filesystem::path dataDir;
    trekora::SessionRecorder* recorder = nullptr;
    CustomSessionRecorder* ui = nullptr;
    zelto::SceneObject *record = nullptr, *stop = nullptr, *popup = nullptr, *share = nullptr;
    zelto::Text *info = nullptr, *timer = nullptr;
};

TEST_F(CustomSessionRecorderTest, AFailedStartShowsItsReasonAndTouchesNeitherButtonsNorTimer) {
    // Statuses 4 to 10 have a reason of their own. 3, 1 and 11 are not start failures the UI
    // knows, and they fall back to the general text.
    const std::pair<int, const char*> cases[] = {
        {4, "Could not start recording: sources not available."},
        {5, "Could not start recording: unable to retrieve a valid path to store recording data."},
        {6, "Could not start recording: source operation error."},
        {7, "Could not start recording: insufficient free disk space."},
        {8, "Could not start recording: unknown device orientation."},
        {9, "Could not start recording: another recording is in progress."},
        {10, "Could not start recording: recording is not supported from Zelto Editor Play Mode."},
        {3, "Could not start recording: unknown error. Please check the log for more info."},
        {1, "Could not start recording: unknown error. Please check the log for more info."},
        {11, "Could not start recording: unknown error. Please check the log for more info."},
    };
    for (const auto& [status, text] : cases) {
        SCOPED_TRACE(status);
        // Switched on before each case, so the check that it is off proves the handler hid it
        // rather than finding it hidden from the case before.
        share->SetActive(true);
        ui->RecordingStarted(status);
        ExpectPopup(text, false);
        ExpectIdle();
    }
}

TEST_F(CustomSessionRecorderTest, EveryStopPutsTheUiBackToIdleWithItsMessage) {
    // The same number can mean something else here than at a start: 8 speaks of changing
    // orientation while recording, and 9 has no text of its own. Only 3, the saved recording,
    // offers the share button.
    const std::pair<int, const char*> cases[] = {
        {3, "Trekora session recording saved."},
        {4, "Recording stopped: sources not available."},
        {5, "Recording stopped: unable to retrieve a valid path to store recording data."},
        {6, "Recording stopped: source operation error."},
        {7, "Recording stopped: insufficient free disk space."},
        {8, "Recording stopped: cannot change orientation while recording."},
        {9, "Recording stopped: unknown error. Please check the log for more info."},
        {2, "Recording stopped: unknown error. Please check the log for more info."},
    };
    for (const auto& [status, text] : cases) {
        SCOPED_TRACE(status);
        // 2 is the status of a start that worked; it swaps the buttons and shows the timer, so
        // every case really has something to put back.
        ui->RecordingStarted(2);
        EXPECT_FALSE(record->selfActive());
        EXPECT_TRUE(stop->selfActive());
        EXPECT_TRUE(timer->sceneObject().selfActive());
        // A time other than 00:00, so that ExpectIdle can see the reset.
        timer->SetText("03:07");
        ui->RecordingStopped(status);
        ExpectPopup(text, status == 3);
        ExpectIdle();
    }
}

TEST_F(CustomSessionRecorderTest, TheTimerCountsRealTimeThroughPausedGameTimeInTotalHours) {
    StartEngine();
    // Set after the engine has started, so the game clock keeps the 0.2 s it reached by then,
    // while the frames below still add real time.
    engine.time().SetTimeScale(0);  // game time stands still
    recorder->StartRecording();
    ASSERT_TRUE(recorder->recording()) << recorder->statusValue();
    EXPECT_FALSE(record->selfActive());
    EXPECT_EQ(timer->text, "00:00");
    // 65 frames of one real second each are 1 min 5 s.
    Frames(65, 1.0f);
    EXPECT_EQ(timer->text, "01:05");
    // This brings the total to 3725 s = 1 h + 2 min + 5 s; the hours field appears only once there
    // is a full hour.
    Frames(3725 - 65, 1.0f);
    EXPECT_EQ(timer->text, "01:02:05");
    EXPECT_EQ(engine.time().time(), 0.2) << "game time did not move";
    recorder->StopRecording();
    ExpectPopup("Trekora session recording saved.", true);
    ExpectIdle();

    // Fractions are cut, not rounded (59.99 gives 59), 3600 is the first value with hours, hours
    // run on past a day (90000 s = 25 h), and a negative time shows as zero.
    const std::pair<double, const char*> formats[] = {
        {0, "00:00"}, {59.99, "00:59"}, {3599, "59:59"}, {3600, "01:00:00"}, {90000, "25:00:00"}, {-5, "00:00"}};
    for (const auto& [seconds, text] : formats)
        EXPECT_EQ(CustomSessionRecorder::FormatElapsed(zelto::SecondsToTicks(seconds)), text) << seconds;
}

TEST_F(CustomSessionRecorderTest, CleaningAndSharingShowTheirResults) {
    StartEngine();
    recorder->CleanStorage();
    ExpectPopup("All the existing recordings have been deleted.", false);
    recorder->StartRecording();
    // With a recording running, cleaning spares it and the message says so; the stop below can
    // therefore still report it as saved.
    recorder->CleanStorage();
    ExpectPopup("All the existing recordings have been deleted. The recording in progress was kept.", false);
    // The failing results are passed to the handler directly; the recorder itself succeeds here.
    ui->StorageCleaned(false);
    ExpectPopup("Could not delete previous recordings. Please check the log for more info.", false);
    recorder->StopRecording();
    ExpectPopup("Trekora session recording saved.", true);

    // Closed first, since the pop-up still shows the saved message and would hide whether sharing
    // opened it.
    ui->CloseInfoPopup();
    recorder->ShareRecording();
    EXPECT_FALSE(popup->selfActive()) << "a share that worked shows nothing";
    ui->ShareRequested(false);
    ExpectPopup("Error while sharing the recording.", false);
}

// --- the playback setup ---

class EditorRecordingPlayerTest : public testsupport::EngineTest {
protected:
    trekora::ArEngine& ar() { return trekora::ArEngine::Of(engine); }
    // Sets the desktop play mode the app is taken to have started with. It has to be called before
    // Make, which compares the wanted recording with it; available = false plays the part of a
    // device.
    void PlayMode(bool available, trekora::PlayMode mode, std::string path) {
        auto& m = ar().desktopPlayMode();
        m.available = available;
        m.playMode = mode;
        m.sessionPath = std::move(path);
    }
    // The object is inactive while the component is attached and filled in, because its creation
    // step reads these fields. All of that step's decisions are made before Make returns, so a
    // test can check the play mode without running a frame.
    EditorRecordingPlayer* Make(const std::string& recording, bool webcam = false) {
        auto* go = engine.CreateSceneObject("Player");
        go->SetActive(false);
        auto* p = go->Attach<EditorRecordingPlayer>();
        p->BasePath = "sessions/";
        p->RecordingName = recording;
        p->UseWebCam = webcam;
        go->SetActive(true);  // its creation step runs now, with the fields set
        return p;
    }
};

TEST_F(EditorRecordingPlayerTest, OnADeviceNothingChanges) {
    // The configured path differs from the wanted one, so it is the missing play mode alone that
    // prevents a switch here.
    PlayMode(false, trekora::PlayMode::RECORDED_SESSION, "sessions/demo.json");
    Make("groundplane.json");
    EXPECT_EQ(ar().desktopPlayMode().sessionPath, "sessions/demo.json");
    EXPECT_FALSE(ar().IsInitialized());
    EXPECT_FALSE(AppStatics::Of(engine).recordingPlayerOriginal.saved);
}

TEST_F(EditorRecordingPlayerTest, TheConfiguredRecordingOnlyInitialisesTheEngine) {
    // BasePath and RecordingName join to "sessions/groundplane.json", which is already set: no
    // switch, nothing to save, and the engine may start straight away.
    PlayMode(true, trekora::PlayMode::RECORDED_SESSION, "sessions/groundplane.json");
    Make("groundplane.json");
    EXPECT_TRUE(ar().IsInitialized());
    EXPECT_FALSE(AppStatics::Of(engine).recordingPlayerOriginal.saved);
    EXPECT_FALSE(log->Contains("Selecting recording"));
}

// Follows the session path from demo to groundplane to midair and then to the webcam. Each Make
// that asks for something new changes the configuration and expects a reload; a repeated Make
// stands for the reloaded scene, which finds what it wants and initialises the engine.
TEST_F(EditorRecordingPlayerTest, TwoSwitchesThenARestoreBringBackWhatTheAppStartedWith) {
    PlayMode(true, trekora::PlayMode::RECORDED_SESSION, "sessions/demo.json");
    Make("groundplane.json");
    EXPECT_EQ(ar().desktopPlayMode().sessionPath, "sessions/groundplane.json");
    const std::string scene = engine.activeScene().name();
    EXPECT_TRUE(log->Contains(zelto::LogLevel::Warning,
                              "Selecting recording sessions/groundplane.json for playback in scene " + scene + "."));
    // The reloaded scene finds its recording: no further reload, the engine initialised.
    Frames(1);
    Make("groundplane.json");
    EXPECT_TRUE(ar().IsInitialized());
    // A second scene switches again, and then one asks for the webcam.
    Make("midair.json");
    EXPECT_EQ(ar().desktopPlayMode().sessionPath, "sessions/midair.json");
    Make("midair.json", true);
    // Asking for the webcam changes the mode, not just the path, and warns that recordings are not
    // supported in the scene.
    EXPECT_EQ(ar().desktopPlayMode().playMode, trekora::PlayMode::LIVE_CAMERA);
    EXPECT_TRUE(log->Contains(zelto::LogLevel::Warning, "Recording and Playback is not supported in scene " + scene +
                                                            ". Please test this scene on a mobile device for the best experience."));
    // The webcam scene after its reload only initialises.
    Make("midair.json", true);
    EXPECT_TRUE(ar().IsInitialized());

    EditorRecordingPlayer::SceneConfiguration saved;
    ASSERT_TRUE(EditorRecordingPlayer::SavedConfiguration(engine, saved));
    // The original is saved at the first switch only. If later switches overwrote it, this would
    // be groundplane or midair, and a restore could not bring back the start.
    EXPECT_EQ(saved.OriginalSequencePath, "sessions/demo.json") << "the first configuration, not a recording";
    EXPECT_EQ(saved.OriginalPlayModeType, trekora::PlayMode::RECORDED_SESSION);

    auto* camera = engine.CreateSceneObject("ARCamera")->Attach<trekora::ArCameraBehaviour>();
    // The webcam is already the current mode, so this Make switches nothing and the restore is the
    // only change that follows.
    auto* player = Make("midair.json", true);
    player->RestoreOriginalConfiguration();
    EXPECT_EQ(ar().desktopPlayMode().playMode, trekora::PlayMode::RECORDED_SESSION);
    EXPECT_EQ(ar().desktopPlayMode().sessionPath, "sessions/demo.json");
    EXPECT_TRUE(ar().IsInitialized());
    EXPECT_FALSE(camera->enabled()) << "restarted with its camera component off";
}

// The counterpart of the camera check above: with no saved configuration a restore returns early,
// so the camera component stays enabled.
TEST_F(EditorRecordingPlayerTest, ARestoreWithoutASwitchDoesNothing) {
    PlayMode(true, trekora::PlayMode::RECORDED_SESSION, "sessions/groundplane.json");
    auto* camera = engine.CreateSceneObject("ARCamera")->Attach<trekora::ArCameraBehaviour>();
    Make("groundplane.json")->RestoreOriginalConfiguration();
    EXPECT_TRUE(camera->enabled());
}

// --- the object that turns with the camera ---

class CameraPoseAlignerTest : public trekoratest::ArTest {};

TEST_F(CameraPoseAlignerTest, TurnsWithTheCameraAfterTheEngineStartsAndKeepsItsPosition) {
    // A camera pose is a position followed by a quaternion as x, y, z, w. The first sample turns
    // 90 degrees about y, so forward is +x; the second, at 0.5 s, has no rotation, so forward is
    // +z.
    UseSession("", R"({"t": 0, "device": {"status": "TRACKED", "info": "NORMAL"}, "camera": [0, 1, 0, 0, 0.7071068, 0, 0.7071068]},
                      {"t": 0.5, "camera": [0, 1, 0, 0, 0, 0, 1]})");
    AddCamera();
    auto* go = engine.CreateSceneObject("Aligned");
    go->transform().SetPosition({1, 0, 0});
    go->Attach<CameraPoseAligner>();
    StartEngine();
    Frames(1, DT);
    auto forward = go->transform().forward();
    EXPECT_NEAR(forward.x, 1, 1e-5) << "the camera looks along +x";
    Frames(5, DT);
    forward = go->transform().forward();
    EXPECT_NEAR(forward.z, 1, 1e-5);
    EXPECT_NEAR(go->transform().up().y, 1, 1e-5);
    // The camera stands at (0, 1, 0); the object takes over its rotation but not its place.
    EXPECT_EQ(go->transform().position(), (zelto::Vector3{1, 0, 0}));

    // One that starts after the engine never heard the start: it is not turned.
    auto* late = engine.CreateSceneObject("Late");
    late->Attach<CameraPoseAligner>();
    // Turned to face +x while the camera now looks along +z, so any alignment would show.
    late->transform().SetRotation(zelto::Quaternion::Euler(0, 90, 0));
    Frames(3, DT);
    EXPECT_NEAR(late->transform().forward().x, 1, 1e-5);
}

}  // namespace
