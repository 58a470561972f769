// The program with a live video: the options come together, bad files end
// the run before its first frame with exit 3, and the trace tells what was
// taken and dropped.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "sequence/SyntheticSequence.h"
#include "support/Program.h"
#include "support/ReadFile.h"
#include "support/ScratchDir.h"
#include "support/TraceFile.h"

namespace {

namespace fs = std::filesystem;
const std::string kClip = std::string(KORVAMO_SOURCE_DIR) + "/assets/video/korvamo-demo.mkv";
constexpr const char* kCalibration =
    R"({"imageSize": [160, 120], "focalLength": [150, 150], "principalPoint": [80, 60]})";

TEST(LiveRunTest, BadOptionsAndFilesEndTheRun) {
    testsupport::ScratchDir dir;
    const std::string good = dir.Write("camera.json", kCalibration).string();
    const std::string wide =
        dir.Write("wide.json", R"({"imageSize": [1280, 720], "focalLength": [900, 900], "principalPoint": [640, 360]})")
            .string();
    const std::string broken = dir.Write("broken.json", R"({"imageSize": [160, 120],)").string();
    const struct {
        const char* what;
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {"video alone", {"--video", kClip}, 2, "--video requires --calibration"},
        {"calibration alone", {"--calibration", good}, 2, "--calibration requires --video or --camera"},
        {"camera alone", {"--camera", "/dev/video0"}, 2, "--camera requires --calibration"},
        {"video and camera", {"--video", kClip, "--camera", "/dev/video0", "--calibration", good}, 2, "excludes"},
        {"no such camera", {"--camera", (dir / "video9").string(), "--calibration", good}, 3,
         "video9: cannot open the camera"},
        {"a device that is not a camera", {"--camera", "/dev/null", "--calibration", good}, 3,
         "/dev/null: cannot open the camera"},
        {"no calibration file", {"--video", kClip, "--calibration", (dir / "none.json").string()}, 3,
         "none.json: cannot read the camera calibration: no such file"},
        {"broken calibration", {"--video", kClip, "--calibration", broken}, 3, "broken.json:1:"},
        {"calibration for another size", {"--video", kClip, "--calibration", wide}, 3,
         "the camera calibration is for pictures of 1280 x 720, the frames are 160 x 120"},
        {"no video", {"--video", (dir / "none.mkv").string(), "--calibration", good}, 3,
         "none.mkv: cannot read the video: no such file"},
        {"targets without a live source", {"--targets", good}, 2, "--targets requires --video or --camera"},
        {"no target database", {"--video", kClip, "--calibration", good, "--targets", (dir / "none.targets").string()},
         3, "none.targets: cannot read the target database: no such file"},
        {"a target database that is not one", {"--video", kClip, "--calibration", good, "--targets", good}, 3,
         "camera.json: not a target database"},
        {"a damaged video",
         {"--video", std::string(KORVAMO_SOURCE_DIR) + "/tests/data/video/corrupt.mkv", "--calibration", good}, 3,
         "corrupt.mkv: cannot open the video"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto args = c.args;
        args.insert(args.end(), {"--frames", "2"});
        EXPECT_EQ(testsupport::RunProgram(args, dir.path()), c.code);
        const std::string err = testsupport::ReadFile(dir / "err.txt");
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(err.find("Run ended"), std::string::npos) << "no frame ran";
    }
}

// Stepping at 30 frames a second through a 60 frames-a-second clip: every
// other frame is dropped, and the trace says so; the clip's 300 frames end
// within the run.
TEST(LiveRunTest, TheTraceCountsDroppedFramesAndTheEnd) {
    testsupport::ScratchDir dir;
    const auto trace = dir / "run.jsonl";
    ASSERT_EQ(testsupport::RunProgram({"--video", kClip, "--calibration", dir.Write("camera.json", kCalibration).string(),
                                       "--fps", "30", "--seconds", "6", "--trace", trace.string()},
                                      dir.path()),
              0)
        << testsupport::ReadFile(dir / "err.txt");
    const auto entries = testsupport::ReadTrace(trace);
    const auto source = testsupport::OfKind(entries, "live_source");
    ASSERT_EQ(source.size(), 1u);
    EXPECT_EQ(source[0]["width"], 160);
    EXPECT_EQ(source[0]["height"], 120);
    EXPECT_EQ(source[0]["frames"], 300);
    EXPECT_EQ(source[0]["frameRate"], 60.0);

    const auto frames = testsupport::OfKind(entries, "live_frames");
    ASSERT_GE(frames.size(), 2u);
    // The second AR step (frame 2) skips clip frame 1 and takes frame 2.
    EXPECT_EQ(frames[0]["frame"], 2);
    EXPECT_EQ(frames[0]["dropped"], 1);
    EXPECT_EQ(frames[0]["taken"], 2);
    EXPECT_EQ(frames[0]["index"], 2);
    const auto ended = testsupport::OfKind(entries, "live_ended");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]["index"], 299);
    EXPECT_EQ(ended[0]["taken"].get<int>() + ended[0]["dropped"].get<int>(), 300);
    EXPECT_FALSE(ended[0].contains("error"));
}

// The statuses a run shows, in order, with their frames and times.
std::vector<nlohmann::json> Statuses(const fs::path& trace) {
    std::vector<nlohmann::json> out;
    for (const auto& e : testsupport::ReadTrace(trace)) {
        const std::string kind = e.value("kind", "");
        if (kind == "target_status" || kind == "device_pose_status") out.push_back(e);
    }
    return out;
}

// Two markers seen by the Codetag experience along a generated walk (the bar
// crossing the picture hides one, then the other): recorded with --record,
// the run plays back from its recording to the same status events at the
// same frames and times.
TEST(LiveRunTest, ARecordedLiveRunPlaysBackToTheSameStatuses) {
    testsupport::ScratchDir dir;
    korvamo::sequence::SequencePlan plan;
    plan.frames = 90;
    plan.markers = {{0, 0.1, -0.09, 0}, {5, 0.1, 0.09, 0}};
    korvamo::sequence::Sequence seq;
    ASSERT_FALSE(korvamo::sequence::Write(plan, dir.path(), "walk", seq));
    const std::string session = std::string(KORVAMO_SOURCE_DIR) + "/assets/sessions/codetags.json";
    const std::vector<std::string> common{"--scene", "3-Codetags", "--seconds", "3.5", "--persistent-data",
                                          (dir / "data").string()};
    auto live = common;
    live.insert(live.end(), {"--session", session, "--video", seq.video.string(), "--calibration",
                             seq.calibration.string(), "--record", "--trace", (dir / "live.jsonl").string()});
    ASSERT_EQ(testsupport::RunProgram(live, dir.path()), 0) << testsupport::ReadFile(dir / "err.txt");
    const fs::path recording = dir / "data" / "TrekoraRecordings" / "recording-1.json";
    ASSERT_TRUE(fs::exists(recording)) << testsupport::ReadFile(dir / "err.txt");
    auto replay = common;
    replay.insert(replay.end(), {"--session", recording.string(), "--trace", (dir / "replay.jsonl").string()});
    ASSERT_EQ(testsupport::RunProgram(replay, dir.path()), 0) << testsupport::ReadFile(dir / "err.txt");

    const auto seen = Statuses(dir / "live.jsonl");
    const auto played = Statuses(dir / "replay.jsonl");
    // Found, held while hidden (the other one tracked) and found again.
    int tracked = 0, extended = 0;
    for (const auto& e : seen) {
        tracked += e["status"] == "TRACKED";
        extended += e["status"] == "EXTENDED_TRACKED";
    }
    EXPECT_GE(tracked, 3);
    EXPECT_GE(extended, 1);
    ASSERT_EQ(seen.size(), played.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], played[i]) << "status event " << i;

    // What the trackers saw, frame by frame, as the ground truth says: every
    // marker wholly in view (the bar clear of it) seen, none out of the
    // picture. At 60 steps a second the clip's frame i is taken at step 2i + 1.
    const auto sets = testsupport::OfKind(testsupport::ReadTrace(dir / "live.jsonl"), "live_seen");
    ASSERT_GE(sets.size(), 3u) << "found, one hidden, found again";
    for (size_t k = 0; k < sets.size(); ++k) {
        const int from = (sets[k]["frame"].get<int>() - 1) / 2;
        const int to = k + 1 < sets.size() ? (sets[k + 1]["frame"].get<int>() - 1) / 2 : int(seq.truth.size());
        for (int i = from; i < to && i < int(seq.truth.size()); ++i)
            for (const auto& m : seq.truth[size_t(i)].markers) {
                const std::string name = "marker-" + std::to_string(m.id);
                const bool listed = std::find(sets[k]["seen"].begin(), sets[k]["seen"].end(), name) != sets[k]["seen"].end();
                if (m.inPicture && !m.occluded) {
                    EXPECT_TRUE(listed) << name << " in clip frame " << i;
                }
                if (!m.inPicture) {
                    EXPECT_FALSE(listed) << name << " in clip frame " << i;
                }
            }
    }
}

// The Image Targets experience on the generated pass over the Astronaut print
// (the camera slides past it; the bar crosses it in the middle third): the
// trace shows the target found as it comes into view, held while at least 30 %
// of it is visible, and lost as it leaves, where the ground truth says; the
// character's enter step follows one second after the find.
TEST(LiveRunTest, TheImageTargetExperienceFindsAndLosesTheAstronautWhereTheTruthSays) {
    testsupport::ScratchDir dir;
    const std::string source = KORVAMO_SOURCE_DIR;
    ASSERT_EQ(testsupport::RunExecutable(KORVAMO_SEQUENCE_MAKER,
                                         {"--preset", "image-targets", "--targets-dir", source + "/assets/targets",
                                          "--out", dir.path().string(), "--name", "astronaut"},
                                         dir.path()),
              0)
        << testsupport::ReadFile(dir / "err.txt");
    // The truth: the Astronaut's visible share, frame by frame.
    std::vector<double> visible;
    {
        std::istringstream lines(testsupport::ReadFile(dir / "astronaut.truth.jsonl"));
        for (std::string line; std::getline(lines, line);)
            visible.push_back(nlohmann::json::parse(line)["targets"][0]["visibleFraction"].get<double>());
    }
    ASSERT_EQ(visible.size(), 150u);
    int inViewFrom = -1, inViewTo = -1, halfFrom = -1, halfTo = -1;  // any of it; at least 30 %
    for (int i = 0; i < int(visible.size()); ++i) {
        if (visible[size_t(i)] > 0 && inViewFrom < 0) inViewFrom = i;
        if (visible[size_t(i)] > 0) inViewTo = i;
        if (visible[size_t(i)] >= 0.3 && halfFrom < 0) halfFrom = i;
        if (visible[size_t(i)] >= 0.3) halfTo = i;
    }
    ASSERT_GT(halfFrom, inViewFrom);
    ASSERT_GT(inViewTo, halfTo);

    ASSERT_EQ(testsupport::RunProgram({"--scene", "3-ImageTargets", "--video", (dir / "astronaut.avi").string(),
                                       "--calibration", (dir / "astronaut.calibration.json").string(), "--seconds",
                                       "5.5", "--trace", (dir / "trace.jsonl").string()},
                                      dir.path()),
              0)
        << testsupport::ReadFile(dir / "err.txt");
    const auto trace = testsupport::ReadTrace(dir / "trace.jsonl");
    // The AR step of the clip's frame i is step 2i + 1 at 60 steps a second.
    const auto clipFrame = [](const nlohmann::json& e) { return (e["frame"].get<int>() - 1) / 2; };
    std::vector<std::pair<int, std::string>> astronaut;  // clip frame, status
    for (const auto& e : testsupport::OfKind(trace, "target_status"))
        if (e["name"] == "Astronaut") astronaut.emplace_back(clipFrame(e), e["status"].get<std::string>());
    ASSERT_GE(astronaut.size(), 2u);
    EXPECT_EQ(astronaut.front().second, "TRACKED");
    EXPECT_GE(astronaut.front().first, inViewFrom) << "found before it is in view";
    EXPECT_LE(astronaut.front().first, halfFrom + 3) << "found late";
    EXPECT_EQ(astronaut.back().second, "NO_POSE");
    EXPECT_GT(astronaut.back().first, halfTo) << "lost while at least 30 % is visible";
    EXPECT_LE(astronaut.back().first, inViewTo + 3) << "held after it left";
    for (const auto& [frame, status] : astronaut)
        if (frame > astronaut.front().first && frame <= halfTo) {
            EXPECT_NE(status, "NO_POSE") << "lost in clip frame " << frame;
        }
    // The other targets are never in view and never reported found.
    for (const auto& e : testsupport::OfKind(trace, "target_status"))
        if (e["name"] != "Astronaut") EXPECT_EQ(e["status"], "NO_POSE") << e.dump();
    // The content: the character enters one second (60 steps) after the find.
    const auto found = std::find_if(trace.begin(), trace.end(), [](const nlohmann::json& e) {
        return e.value("kind", "") == "target_status" && e["name"] == "Astronaut" && e["status"] == "TRACKED";
    });
    const auto entered = testsupport::OfKind(trace, "augmentation_entered");
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0]["path"], "Astronaut/Character");
    EXPECT_EQ(entered[0]["frame"].get<int>(), (*found)["frame"].get<int>() + 60);
}

}  // namespace
