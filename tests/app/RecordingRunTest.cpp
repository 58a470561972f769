// Recording through the program: the ground-plane experience recorded with
// scripted touches plays back in a second run with the same trace of AR
// events; a recording whose program is killed leaves nothing that playback
// would open.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/Program.h"
#include "support/ReadFile.h"
#include "support/TraceFile.h"

using nlohmann::json;

namespace {

// Each test gets a folder named after itself under the system's temporary folder, wiped before
// use, so a recording left by an earlier run can't be counted or take the first name. Outside a
// running test there is no test info, and the folder is then "none".
std::filesystem::path Scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::temp_directory_path() / "korvamo-recording-run" / (info ? info->name() : "none");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

const std::string kSource = KORVAMO_SOURCE_DIR;

// The live and the played run share the scene, the touch script and the length, so differences
// between their traces come from the session. The order of the arguments matters: the length sits
// at index 7, and the test that kills the program overwrites it there.
std::vector<std::string> GroundPlaneRun(const std::string& session, const std::filesystem::path& trace,
                                        const std::filesystem::path& data) {
    return {"--scene", "3-GroundPlane", "--session", session, "--input",
            kSource + "/tests/data/placement/groundplane.jsonl", "--seconds", "30", "--trace", trace.string(),
            "--persistent-data", data.string(), "--watch", "GroundPlaneStage/Chair"};
}

// The AR engine's events and what the observers reported, frame by frame.
std::vector<json> ArEvents(const std::vector<json>& entries) {
    std::vector<json> out;
    for (const auto& e : entries) {
        // An entry without a kind reads as an empty string, which matches none of the tests below
        // and is skipped.
        const std::string kind = e.value("kind", "");
        // The search from position 0 is a prefix test: "ar_started" passes, while a kind with
        // "ar_" further in does not.
        if (kind.rfind("ar_", 0) == 0 || kind == "target_status" || kind == "device_pose_status") out.push_back(e);
    }
    return out;
}

// Bare file names, without the folder. The error code keeps a folder that can't be opened from
// throwing, so a missing folder gives an empty list just as an empty one does. Directory order is
// unspecified, so compare the result directly only where at most one file is expected.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(dir, ec)) out.push_back(item.path().filename());
    return out;
}

TEST(RecordingRunTest, AGroundPlaneRecordingPlaysBackWithTheSameArEvents) {
    const auto dir = Scratch();
    auto args = GroundPlaneRun(kSource + "/assets/sessions/groundplane.json", dir / "live.jsonl", dir / "data");
    // Added to the first run only; the playback below uses the same arguments without it.
    args.push_back("--record");
    ASSERT_EQ(testsupport::RunProgram(args, dir), 0) << testsupport::ReadFile(dir / "err.txt");
    const auto recording = dir / "data" / "TrekoraRecordings" / "recording-1.json";
    ASSERT_TRUE(std::filesystem::exists(recording)) << testsupport::ReadFile(dir / "err.txt");
    EXPECT_EQ(FilesIn(recording.parent_path()).size(), 1u) << "no temporary file is left";

    // The recording stands in for the shipped session, with a data folder of its own so that the
    // folder holding the recording stays as the first run left it.
    ASSERT_EQ(testsupport::RunProgram(GroundPlaneRun(recording.string(), dir / "played.jsonl", dir / "data2"), dir), 0)
        << testsupport::ReadFile(dir / "err.txt");
    const auto live = testsupport::ReadTrace(dir / "live.jsonl");
    const auto played = testsupport::ReadTrace(dir / "played.jsonl");
    const auto liveAr = ArEvents(live), playedAr = ArEvents(played);
    // Two empty or cut-off lists would also compare equal, so the live run must first be shown to
    // reach tracking, relocalizing and the anchor's loss of pose.
    EXPECT_TRUE(testsupport::ContainsInOrder(
        liveAr, {{{"kind", "ar_started"}},
                 {{"kind", "device_pose_status"}, {"status", "LIMITED"}, {"statusInfo", "INITIALIZING"}},
                 {{"kind", "device_pose_status"}, {"status", "TRACKED"}},
                 {{"kind", "target_status"}, {"name", "ChairAnchor"}, {"status", "TRACKED"}},
                 {{"kind", "device_pose_status"}, {"statusInfo", "RELOCALIZING"}},
                 {{"kind", "target_status"}, {"observer", "anchor"}, {"status", "NO_POSE"}}}))
        << "the live run is the whole story";
    // A fatal check, because the loop below indexes both lists by the same counter.
    ASSERT_EQ(playedAr.size(), liveAr.size());
    // Whole entries are compared, not just kind and status, so a difference in any traced field
    // fails and its index is printed.
    for (size_t i = 0; i < liveAr.size(); ++i) EXPECT_EQ(playedAr[i], liveAr[i]) << i;
    // What the touches did on the recording lands where it did live.
    const auto poses = [](const std::vector<json>& entries) {
        std::vector<json> out;
        for (const auto& e : testsupport::OfKind(entries, "watch")) out.push_back(e);
        return out;
    };
    // The watched object is the chair on the ground-plane stage, so this compares its traced
    // entries across both runs.
    EXPECT_EQ(poses(played), poses(live));
}

TEST(RecordingRunTest, AKilledRecordingLeavesNothingPlaybackWouldOpen) {
    const auto dir = Scratch();
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    auto args = GroundPlaneRun(kSource + "/assets/sessions/groundplane.json", dir / "live.jsonl", dir / "data");
    args[7] = "100000";  // --seconds: it runs until it is killed
    args.push_back("--record");
    const pid_t pid = testsupport::StartProgram(args, dir, pipeFds[1]);
    // The parent has to give up its copy of the write end. While it is open, the read below would
    // never see the end of the stream if the program stopped early, and the test would hang.
    close(pipeFds[1]);
    ASSERT_GT(pid, 0);
    // Killed once the recording holds the device's tracking.
    FILE* err = fdopen(pipeFds[0], "r");
    char line[512];
    bool recording = false, tracked = false;
    // Ends at the awaited line or when the stream closes; the check after the loop tells the two
    // apart.
    while (!tracked && fgets(line, sizeof line, err)) {
        const std::string text(line);
        recording = recording || text.rfind("[info] SessionRecorder: recording into ", 0) == 0;
        // The tracking line counts only once the recording line has been seen. It is compared
        // whole, with its line break, so it must fit in the buffer in one read.
        tracked = recording && text == "[info] DevicePoseManager.OnTargetStatusChanged(TRACKED, NORMAL)\n";
    }
    ASSERT_TRUE(tracked);
    // SIGKILL can't be caught, so the program gets no chance to finish or rename its file.
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    // Waiting makes sure the process is gone before its files are looked at, and fills in the
    // status that shows it died from a signal and didn't exit by itself.
    waitpid(pid, &status, 0);
    fclose(err);
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto folder = dir / "data" / "TrekoraRecordings";
    const auto files = FilesIn(folder);
    ASSERT_EQ(files, std::vector<std::filesystem::path>{".recording-1.json.part"}) << "only the part written so far";
    // Content in the part shows that the recording is written while the run goes on, not only at
    // its end.
    EXPECT_FALSE(testsupport::ReadFile(folder / files[0]).empty());
    // The part is cut: the player refuses it cleanly.
    EXPECT_EQ(testsupport::RunProgram({"--scene", "3-GroundPlane", "--session", (folder / files[0]).string(),
                                       "--frames", "1"},
                                      dir),
              3);
    // The message has to name the refused file, so exit code 3 alone is not enough.
    EXPECT_NE(testsupport::ReadFile(dir / "err.txt").find(".recording-1.json.part:"), std::string::npos)
        << testsupport::ReadFile(dir / "err.txt");

    // The next recording takes the first name, whole.
    args[7] = "6";
    // The data folder is the same one, with the abandoned part still in it, and six seconds let
    // this run end normally.
    ASSERT_EQ(testsupport::RunProgram(args, dir), 0) << testsupport::ReadFile(dir / "err.txt");
    EXPECT_TRUE(std::filesystem::exists(folder / "recording-1.json"));
    // The leftover part must be gone too, whether it was reused or removed.
    EXPECT_FALSE(std::filesystem::exists(folder / ".recording-1.json.part"));
}

TEST(RecordingRunTest, TheRecordingSceneRecordsForAMinuteSharesAndCleans) {
    const auto dir = Scratch();
    const auto trace = dir / "trace.jsonl";
    // No session is passed, so the program picks one itself, which the first expected log line
    // confirms. The 72 seconds leave room after the 01:05 reading for saving, sharing and
    // deleting.
    ASSERT_EQ(testsupport::RunProgram({"--scene", "3-SessionRecording", "--input",
                                       kSource + "/tests/data/recording/record.jsonl", "--seconds", "72", "--trace",
                                       trace.string(), "--persistent-data", (dir / "data").string()},
                                      dir),
              0)
        << testsupport::ReadFile(dir / "err.txt");
    const auto entries = testsupport::ReadTrace(trace);
    const std::string timer = "RecordingCanvas/Timer", info = "RecordingCanvas/InfoPopup/InfoText";
    // Receives the expectation that was not met, for the failure message.
    json missing;
    EXPECT_TRUE(testsupport::ContainsInOrder(
        entries,
        {{{"kind", "log"}, {"level", "warning"},
          {"text", "Selecting recording sessions/groundplane.json for playback in scene 3-SessionRecording."}},
         {{"kind", "ar_started"}},
         {{"kind", "text_hidden"}, {"path", "RecordingCanvas/RecordButton/Label"}},
         {{"kind", "text_shown"}, {"path", timer}, {"text", "00:00"}},
         {{"kind", "text_shown"}, {"path", "RecordingCanvas/StopButton/Label"}},
         {{"kind", "text_shown"}, {"path", timer}, {"text", "01:05"}},
         {{"kind", "text_hidden"}, {"path", timer}},
         {{"kind", "text_shown"}, {"path", info}, {"text", "Trekora session recording saved."}},
         {{"kind", "text_shown"}, {"path", "RecordingCanvas/InfoPopup/ShareButton/Label"}},
         {{"kind", "log"}, {"text", "SessionRecorder: shared " + (dir / "data/TrekoraRecordings/recording-1.json").string()}},
         {{"kind", "text_hidden"}, {"path", info}},
         {{"kind", "text_shown"}, {"path", info}, {"text", "All the existing recordings have been deleted."}}},
        &missing))
        << "missing " << missing.dump();
    // Only one scene reload: the switched scene found its recording.
    EXPECT_EQ(testsupport::OfKind(entries, "scene_activated").size(), 2u);
    // Checked on disk as well, since the popup's text alone would not prove that the files were
    // deleted.
    EXPECT_TRUE(FilesIn(dir / "data/TrekoraRecordings").empty());
}

}  // namespace
