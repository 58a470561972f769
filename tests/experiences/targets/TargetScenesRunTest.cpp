// The other target experiences run end to end through the program with the
// recorded session assets/sessions/targets.json, checked on the run trace.
// That session tracks every target from 0.5 s; reports the lander's wrong
// scale at 1 s; presses the Red button from 2 s to 3 s and both buttons at
// 5 s, letting go of Red at 5.5 s and of Blue at 6 s; and loses the box from
// 4 s to 5 s.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/Program.h"
#include "support/ScratchDir.h"
#include "support/ReadFile.h"
#include "support/TraceFile.h"

using nlohmann::json;
using testsupport::OfKind;

namespace {

const std::string SESSION = std::string(KORVAMO_SOURCE_DIR) + "/assets/sessions/targets.json";

std::filesystem::path Scratch() { return testsupport::TestFolder("korvamo-targets-run"); }

// Runs a scene with the session and returns its trace.
std::vector<json> RunScene(const std::filesystem::path& dir, std::vector<std::string> args) {
    const auto trace = dir / "trace.jsonl";
    args.insert(args.end(), {"--session", SESSION, "--trace", trace.string()});
    const int rc = testsupport::RunProgram(args, dir);
    EXPECT_EQ(rc, 0) << testsupport::ReadFile(dir / "err.txt");
    return testsupport::ReadTrace(trace);
}

std::vector<json> Watched(const std::vector<json>& entries, const std::string& path) {
    std::vector<json> out;
    for (const json& e : OfKind(entries, "watch"))
        if (e["path"] == path) out.push_back(e);
    return out;
}

// The frame of the log line with this text, or -1.
int64_t LogFrame(const std::vector<json>& entries, const std::string& text, int nth = 0) {
    for (const json& e : OfKind(entries, "log"))
        if (e["text"] == text && nth-- == 0) return e["frame"];
    return -1;
}

// The value a watched parameter had in a frame (the last write at or before it).
double ParameterAt(const std::vector<json>& watches, const std::string& name, int64_t frame) {
    double v = -1;
    for (const json& e : watches)
        if (int64_t(e["frame"]) <= frame) v = e["parameters"][name];
    return v;
}

TEST(TargetScenesRunTest, VirtualButtonsDriveTheCharactersWithOneDelayedReleaseAfterTheLastButton) {
    const auto dir = Scratch();
    const auto entries = RunScene(dir, {"--scene", "3-VirtualButtons", "--seconds", "8", "--watch",
                                   "MarsBoard/Astronaut:animator", "--watch", "MarsBoard/Drone:animator",
                                   "--watch", "MarsBoard/Blue:material"});
    const int64_t pressed = LogFrame(entries, "OnButtonPressed: Red");
    const int64_t released = LogFrame(entries, "OnButtonReleased: Red");
    ASSERT_GT(pressed, 0);
    EXPECT_EQ(released - pressed, 60) << "held from 2 s to 3 s";
    const auto astronaut = Watched(entries, "MarsBoard/Astronaut");
    const auto drone = Watched(entries, "MarsBoard/Drone");
    EXPECT_EQ(ParameterAt(astronaut, "IsWaving", pressed - 1), 0.0);
    EXPECT_EQ(ParameterAt(astronaut, "IsWaving", pressed), 1.0) << "the astronaut waves at the press";
    EXPECT_EQ(ParameterAt(drone, "IsScanning", pressed), 1.0);
    // The released event comes 0.5 s after the release and stops the drone.
    EXPECT_EQ(ParameterAt(drone, "IsScanning", released + 29), 1.0);
    EXPECT_EQ(ParameterAt(drone, "IsScanning", released + 30), 0.0);

    // Both held at 5 s: letting go of Red at 5.5 s changes nothing; Blue at 6 s ends it.
    const int64_t both = LogFrame(entries, "OnButtonPressed: Blue");
    const int64_t redGoes = LogFrame(entries, "OnButtonReleased: Red", 1);
    const int64_t blueGoes = LogFrame(entries, "OnButtonReleased: Blue");
    ASSERT_EQ(redGoes - both, 30);
    ASSERT_EQ(blueGoes - both, 60);
    EXPECT_EQ(ParameterAt(drone, "IsScanning", blueGoes + 29), 1.0) << "no release while Blue is held";
    EXPECT_EQ(ParameterAt(drone, "IsScanning", blueGoes + 30), 0.0);
    std::vector<std::pair<int64_t, std::string>> looks;
    // The watch also writes when only whether the button is drawn changes: keep the changes of look.
    for (const json& e : Watched(entries, "MarsBoard/Blue"))
        if (looks.empty() || looks.back().second != e["material"]) looks.emplace_back(e["frame"], e["material"]);
    EXPECT_EQ(looks, (std::vector<std::pair<int64_t, std::string>>{{1, "VirtualButtonDefault"},
                                                                    {pressed, "VirtualButtonPressed"},
                                                                    {released, "VirtualButtonDefault"},
                                                                    {both, "VirtualButtonPressed"},
                                                                    {blueGoes, "VirtualButtonDefault"}}))
        << "every button takes the pressed look while any is held";
    for (const json& e : OfKind(entries, "log")) EXPECT_NE(e["level"], "error") << e.dump();
}

TEST(TargetScenesRunTest, TheVideoPlaysPausesWithTheAppAndStopsAtItsEnd) {
    const auto dir = Scratch();
    std::ofstream(dir / "input.jsonl") << R"({"t": 1.0, "tap": "VideoCanvas/PlayButton"}
{"t": 4.0, "app": "pause"}
{"t": 4.5, "app": "resume"}
{"t": 5.0, "tap": "VideoCanvas/PlayButton"}
)";
    const auto entries = RunScene(dir, {"--scene", "3-VideoPlayback", "--seconds", "9", "--input",
                                   (dir / "input.jsonl").string(), "--watch", "VideoCanvas/ProgressBar:rect"});
    const std::string clip = std::string(KORVAMO_SOURCE_DIR) + "/assets/video/korvamo-demo.mkv";
    EXPECT_GE(LogFrame(entries, "\nName: korvamo-demo\nAudioTracks: 2\nFrames: 300\nFPS: 60\nHeight: 120\nWidth: "
                                "160\nLength: 5\nPath: " + clip),
              0);
    const int64_t started = LogFrame(entries, "Started: korvamo-demo");
    ASSERT_GT(started, 0);
    EXPECT_EQ(LogFrame(entries, "Play Video"), started);

    // The bar is 50 units wide at frame 150 of 300: 150 frames after the start.
    std::map<int64_t, double> width;
    for (const json& e : Watched(entries, "VideoCanvas/ProgressBar")) width[e["frame"]] = e["rect"][2];
    ASSERT_TRUE(width.count(started + 150));
    EXPECT_DOUBLE_EQ(width[started + 150], 50.0);

    // The app goes away: paused, the button shows; coming back only logs.
    const int64_t paused = OfKind(entries, "app_paused").at(0)["frame"];
    const int64_t resumed = OfKind(entries, "app_resumed").at(0)["frame"];
    EXPECT_EQ(LogFrame(entries, "OnApplicationPause(True) called."), paused);
    EXPECT_EQ(LogFrame(entries, "Pause Video"), paused);
    EXPECT_EQ(LogFrame(entries, "OnApplicationPause(False) called."), resumed);
    std::vector<std::string> afterResume;
    for (const json& e : OfKind(entries, "log"))
        if (int64_t(e["frame"]) == resumed) afterResume.push_back(e["text"]);
    EXPECT_EQ(afterResume, std::vector<std::string>{"OnApplicationPause(False) called."});
    const double frozen = std::prev(width.upper_bound(paused))->second;
    EXPECT_EQ(std::prev(width.lower_bound(LogFrame(entries, "Started: korvamo-demo", 1)))->second, frozen)
        << "nothing moves until the play button is pressed again";

    // Played again from where it paused, it reaches the loop point at its end.
    const int64_t again = LogFrame(entries, "Started: korvamo-demo", 1);
    const int64_t end = LogFrame(entries, "Loop Point Reached: korvamo-demo");
    ASSERT_GT(again, resumed);
    // The pause came in the input step of its frame, so the clip had moved on
    // up to the frame before; the last of the 300 frames has its own frame time.
    const int64_t shownWhenPaused = paused - 1 - started;
    EXPECT_EQ(end - again, 300 - shownWhenPaused) << "the rest of the clip";
    EXPECT_NEAR(width.rbegin()->second, 299.0 / 3.0, 1e-3);
    for (const json& e : OfKind(entries, "log")) EXPECT_NE(e["level"], "error") << e.dump();
}

TEST(TargetScenesRunTest, ABrokenClipIsAnErrorLineAndTheSceneRunsOn) {
    const auto dir = Scratch();
    // The video scene with the damaged clip in place of the demo one.
    std::ifstream in(std::string(KORVAMO_SOURCE_DIR) + "/assets/scenes/3-VideoPlayback.json");
    std::string scene((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string corrupt = std::string(KORVAMO_SOURCE_DIR) + "/tests/data/video/corrupt.mkv";
    const std::string field = "\"ClipFile\": \"video/korvamo-demo.mkv\"";
    ASSERT_NE(scene.find(field), std::string::npos);
    scene.replace(scene.find(field), field.size(), "\"ClipFile\": \"" + corrupt + "\"");
    std::ofstream(dir / "broken.json") << scene;
    std::ofstream(dir / "input.jsonl") << R"({"t": 1.0, "tap": "VideoCanvas/PlayButton"})" << "\n";
    const auto entries = RunScene(dir, {"--scene", (dir / "broken.json").string(), "--seconds", "2", "--input",
                                   (dir / "input.jsonl").string()});
    std::vector<std::string> errors;
    for (const json& e : OfKind(entries, "log"))
        if (e["level"] == "error") errors.push_back(e["text"]);
    ASSERT_EQ(errors.size(), 2u) << "at start, and again when play is pressed";
    EXPECT_EQ(errors[0], "Error: corrupt\nError Message: " + corrupt +
                             ": cannot open the video: Invalid data found when processing input");
    EXPECT_EQ(LogFrame(entries, "Started: corrupt"), -1);
}

TEST(TargetScenesRunTest, TheDroneHasCircledHalfTheCylinderAfterThreeSeconds) {
    const auto dir = Scratch();
    const auto entries =
        RunScene(dir, {"--scene", "3-CylinderTargets", "--seconds", "5", "--watch", "MarsCylinder", "--watch",
                  "MarsCylinder/Drone", "--watch", "MarsCylinder/Drone:animator"});
    std::map<int64_t, json> cylinder, drone;
    for (const json& e : Watched(entries, "MarsCylinder/Drone"))
        if (e["what"] == "pose") drone[e["frame"]] = e;
        else {
            for (const char* p : {"IsFacingObject", "IsShowingLaser", "IsScanning"})
                if (int64_t(e["frame"]) > 1) EXPECT_EQ(e["parameters"][p], 1.0) << p;
        }
    for (const json& e : Watched(entries, "MarsCylinder")) cylinder[e["frame"]] = e;
    // From the frame the cylinder came to rest at its tracked pose.
    const int64_t from = cylinder.rbegin()->first;
    const int64_t to = from + 180;
    ASSERT_TRUE(drone.count(from) && drone.count(to));
    const json c = cylinder.rbegin()->second["position"];
    auto relative = [&](int64_t f, int i) { return double(drone[f]["position"][i]) - double(c[i]); };
    EXPECT_NEAR(relative(to, 0), -relative(from, 0), 1e-3) << "turned by 180 degrees about the up axis";
    EXPECT_NEAR(relative(to, 2), -relative(from, 2), 1e-3);
    EXPECT_NEAR(relative(to, 1), relative(from, 1), 1e-4) << "at the same height";
    EXPECT_NEAR(std::hypot(relative(to, 0), relative(to, 2)), std::hypot(relative(from, 0), relative(from, 2)), 1e-4);
    // It turns with its circle: its heading is half a turn from where it was.
    const json q0 = drone[from]["rotation"], q1 = drone[to]["rotation"];
    const double dot = double(q0[0]) * double(q1[0]) + double(q0[1]) * double(q1[1]) +
                       double(q0[2]) * double(q1[2]) + double(q0[3]) * double(q1[3]);
    EXPECT_NEAR(std::abs(dot), 0.0, 2e-3) << "quaternions of a half turn apart are orthogonal";
    // The cylinder's hint panel hid itself.
    for (const json& e : OfKind(entries, "text_shown")) EXPECT_NE(e["path"], "CylinderHint/Label") << e.dump();
}

TEST(TargetScenesRunTest, TheAstronautDrillsWhileTheMultiTargetIsFound) {
    const auto dir = Scratch();
    const auto entries = RunScene(dir, {"--scene", "3-MultiTargets", "--seconds", "7", "--watch", "MarsBox/Astronaut:animator"});
    std::vector<std::pair<std::string, double>> seen;  // each box report with the flag in that frame
    const auto astronaut = Watched(entries, "MarsBox/Astronaut");
    for (const json& e : OfKind(entries, "target_status"))
        if (e["name"] == "MarsBox") seen.emplace_back(e["status"], ParameterAt(astronaut, "IsDrilling", e["frame"]));
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, double>>{{"TRACKED", 1.0}, {"NO_POSE", 0.0}, {"TRACKED", 1.0}}));
}

TEST(TargetScenesRunTest, TheScaleWarningComesWithTheWrongScaleReport) {
    const auto dir = Scratch();
    const auto entries = RunScene(dir, {"--scene", "3-ModelTargetsStandard", "--seconds", "3"});
    int64_t wrong = -1;
    for (const json& e : OfKind(entries, "target_status"))
        if (e["name"] == "MarsLander" && e["statusInfo"] == "WRONG_SCALE") wrong = e["frame"];
    ASSERT_GT(wrong, 0);
    int64_t shown = -1;
    for (const json& e : OfKind(entries, "text_shown"))
        if (e["path"] == "ModelTargetCanvas/ScaleWarningPopup/Message") shown = e["frame"];
    EXPECT_EQ(shown, wrong);
}

}  // namespace
