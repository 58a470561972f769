// The run trace from outside: the program run with --trace over the shell
// tour, a traced run killed mid-way, the trace's flags, and what the AR layer
// adds to a trace.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TraceFeeds.h"
#include "support/EngineTest.h"
#include "support/Program.h"
#include "support/ScratchDir.h"
#include "support/ReadFile.h"
#include "support/TraceFile.h"
#include "trekora/ArEngine.h"
#include "trekora/DevicePoseBehaviour.h"
#include "trekora/TargetObservers.h"
#include "zelto/Trace.h"

using nlohmann::json;
using testsupport::ContainsInOrder;
using testsupport::OfKind;

namespace {

// Most tests here start the built program as a child process with its trace going to a file in the
// test's own folder, then read that trace back as a list of JSON entries. The checks look for
// expected entries in order, giving only the fields that matter, so further entries and fields do
// not fail them. The last test needs no child process: it attaches a trace to an engine in this
// process, reports AR statuses by hand, steps frames and reads the file once the trace is stopped.
std::filesystem::path Scratch() { return testsupport::TestFolder("korvamo-trace-test"); }

const std::string kTour = std::string(KORVAMO_SOURCE_DIR) + "/tests/data/shell/tour.jsonl";

TEST(TraceRunTest, TheShellTourTracesItsScenesTextsAddressesAndQuit) {
    const auto dir = Scratch();
    const auto trace = dir / "tour.jsonl";
    // The first watch names what to follow after the colon; the second gives only a path, which
    // the later check expects to be watched as "pose".
    ASSERT_EQ(testsupport::RunProgram({"--input", kTour, "--seconds", "20", "--trace", trace.string(), "--watch", "Canvas/Menu:rect",
                          "--watch", "Canvas/Title"},
                         dir),
              0)
        << testsupport::ReadFile(dir / "err.txt");
    const auto entries = testsupport::ReadTrace(trace);
    ASSERT_FALSE(entries.empty());

    // What the run is.
    EXPECT_EQ(entries[0]["kind"], "run");
    EXPECT_EQ(entries[0]["scene"], "Splash");
    EXPECT_EQ(entries[0]["fps"], 60.0);
    EXPECT_TRUE(entries[0].contains("version"));

    json missing;
    // The order carries meaning: "Carregando..." may be hidden only after MainMenu is active, and
    // the watch on Canvas/Menu is lost only after ARCamera has replaced that scene. Later
    // activations leave out buildIndex, so only Splash is tied to a position in the build list.
    EXPECT_TRUE(ContainsInOrder(entries,
                                {
                                    {{"kind", "ar_initialized"}, {"ok", true}},
                                    {{"kind", "scene_activated"}, {"name", "Splash"}, {"buildIndex", 0}},
                                    {{"kind", "scene_requested"}, {"name", "Loading"}},
                                    {{"kind", "scene_activated"}, {"name", "Loading"}},
                                    {{"kind", "text_shown"}, {"path", "Canvas/Title"}, {"text", "Carregando..."}},
                                    {{"kind", "scene_activated"}, {"name", "MainMenu"}},
                                    {{"kind", "text_hidden"}, {"text", "Carregando..."}},
                                    {{"kind", "text_shown"}, {"path", "Canvas/Title"}, {"text", "Korvamo AR"}},
                                    {{"kind", "watch"}, {"path", "Canvas/Menu"}, {"what", "rect"}},
                                    {{"kind", "url_opened"}},
                                    {{"kind", "scene_activated"}, {"name", "ARCamera"}},
                                    {{"kind", "watch_lost"}, {"path", "Canvas/Menu"}},
                                    {{"kind", "scene_activated"}, {"name", "MainMenu"}},
                                    {{"kind", "quit"}, {"exitCode", 0}},
                                },
                                &missing))
        << "missing " << missing.dump();
    // Each --watch is watched.
    bool titlePose = false;
    for (const auto& w : OfKind(entries, "watch")) titlePose |= w["path"] == "Canvas/Title" && w["what"] == "pose";
    EXPECT_TRUE(titlePose);
    // The six link buttons, in the order they were tapped.
    const auto urls = OfKind(entries, "url_opened");
    // This must stop the test on a wrong count, because the loop below uses the index of each
    // entry to read the six-element array of parts.
    ASSERT_EQ(urls.size(), 6u);
    const char* parts[] = {"catalogo-2021", "loja.korvamo", "facebook.com", "youtube.com/channel/", "?hl=pt-br",
                           "api.whatsapp.com/send?phone="};
    // Only a telling piece of each address is compared, so the rest of a link can change without
    // breaking the test, while two swapped buttons still fail it.
    for (size_t i = 0; i < urls.size(); ++i)
        EXPECT_NE(urls[i]["url"].get<std::string>().find(parts[i]), std::string::npos) << urls[i].dump();
    EXPECT_EQ(entries.back()["kind"], "quit") << "the run ends with the quit of the tour's last tap";
}

// Checked-in golden traces (tests/data/golden/): every entry of the golden file,
// with the fields it gives, must appear in the run's trace in the same order.
// A change to what the shell or the experience flow does shows here first;
// regenerate a golden file only after checking the run by hand.
TEST(TraceRunTest, RunsMatchTheirGoldenTraces) {
    const std::string data = std::string(KORVAMO_SOURCE_DIR) + "/tests/data/";
    struct Golden {
        const char* name;
        std::vector<std::string> args;
        const char* golden;
    };
    const Golden runs[] = {
        {"shell tour", {"--input", kTour, "--seconds", "20"}, "golden/shell-tour.jsonl"},
        {"experience flow: menu, about, start, loading, experience, back",
         {"--scene", "1-Menu", "--input", data + "framework/experience-flow.jsonl", "--seconds", "8"},
         "golden/experience-flow.jsonl"},
    };
    for (const Golden& run : runs) {
        SCOPED_TRACE(run.name);
        const auto dir = Scratch();
        const auto trace = dir / "trace.jsonl";
        std::vector<std::string> args = run.args;
        // The flag is added to a copy of the arguments because the trace path depends on the
        // folder made for this run.
        args.insert(args.end(), {"--trace", trace.string()});
        ASSERT_EQ(testsupport::RunProgram(args, dir), 0) << testsupport::ReadFile(dir / "err.txt");
        const auto golden = testsupport::ReadTrace(data + run.golden);
        // An empty golden list would be found in whatever the run wrote, so it has to fail here
        // instead of passing unnoticed.
        ASSERT_FALSE(golden.empty());
        json missing;
        // The match goes one way: the golden entries must be in the trace, but entries that the
        // run adds between them go unnoticed.
        EXPECT_TRUE(ContainsInOrder(testsupport::ReadTrace(trace), golden, &missing)) << "missing " << missing.dump();
    }
}

TEST(TraceRunTest, ATraceOnStdoutIsMixedWithNothingButWholeLines) {
    const auto dir = Scratch();
    ASSERT_EQ(testsupport::RunProgram({"--input", kTour, "--seconds", "9.5", "--trace", "-"}, dir), 0);
    // Opened addresses are echoed on stdout too; every other line is an entry.
    int entries = 0;
    // The lambda splits the output by hand so that text after the last newline stays in its local
    // string and can be reported. For "a\nb" it returns only "a" and fails on the leftover "b";
    // std::getline would have handed back "b" like a whole line. std::exchange moves the finished
    // line out and leaves an empty string for the next one.
    for (const auto& line : [&] {
             std::vector<std::string> lines;
             std::string text = testsupport::ReadFile(dir / "out.txt"), line;
             for (char c : text)
                 if (c == '\n')
                     lines.push_back(std::exchange(line, {}));
                 else
                     line += c;
             EXPECT_TRUE(line.empty()) << "a cut line at the end: " << line;
             return lines;
         }()) {
        if (line.rfind("Opened URL: ", 0) == 0) continue;
        // An empty line fails here too, since it is not valid JSON.
        EXPECT_TRUE(json::accept(line)) << line;
        ++entries;
    }
    // Without a lower bound, a run that printed no entries at all would pass the loop above.
    EXPECT_GT(entries, 20);
}

TEST(TraceRunTest, ARunKilledMidwayLeavesWholeLinesUpToItsLastFrame) {
    const auto dir = Scratch();
    const auto trace = dir / "killed.jsonl";
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The run time is far longer than the test needs, so the program is still running when the
    // signal is sent. Its stderr goes to the pipe, which lets the test follow its progress.
    const pid_t pid = testsupport::StartProgram({"--seconds", "100000", "--trace", trace.string()}, dir, pipeFds[1]);
    // The parent has to drop its own write end: while it stays open, fgets would never see the end
    // of the stream if the child died early, and the test would hang.
    close(pipeFds[1]);
    ASSERT_GT(pid, 0);
    // The loading screen logs its progress on stderr every frame: halfway through, the run is killed.
    FILE* err = fdopen(pipeFds[0], "r");
    char line[256];
    // fgets keeps the newline, so the loop compares a full line: "[info] 50" matches, while
    // "[info] 5" or "[info] 500" does not. If the stream ends first, the flag stays false and the
    // assertion below reports it.
    bool halfway = false;
    while (!halfway && fgets(line, sizeof line, err)) halfway = std::string(line) == "[info] 50\n";
    ASSERT_TRUE(halfway);
    // SIGKILL cannot be caught, so the program gets no chance to flush or close its trace;
    // whatever is in the file was handed to the system before this moment.
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    // The read end is closed only after the child is gone, so the child cannot be ended by a
    // broken pipe instead of the kill. Closing the stream also closes the descriptor that fdopen
    // took over.
    fclose(err);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string text = testsupport::ReadFile(trace);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the last line is whole";
    const auto entries = testsupport::ReadTrace(trace);  // fails on any line that is not JSON
    // The entry asked for is "40" although "50" was already seen on stderr: the kill follows that
    // line at once, so the trace of its frame may not be written yet.
    EXPECT_TRUE(ContainsInOrder(entries, {{{"kind", "run"}},
                                          {{"kind", "scene_activated"}, {"name", "Loading"}},
                                          {{"kind", "log"}, {"text", "40"}}}));
    EXPECT_TRUE(OfKind(entries, "quit").empty());
}

TEST(TraceRunTest, BadTraceFlagsAreBadArguments) {
    const auto dir = Scratch();
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    for (const Case& c : {Case{"unknown watch kind", {"--trace", (dir / "t.jsonl").string(), "--watch", "Cube:colour"}},
                          Case{"watch without trace", {"--watch", "Cube"}},
                          Case{"trace file in a missing folder", {"--trace", (dir / "no" / "such" / "t.jsonl").string()}}}) {
        SCOPED_TRACE(c.name);
        auto args = c.args;
        // Should a bad flag be accepted by mistake, the run still ends after one frame and the
        // exit code check fails instead of the test waiting.
        args.push_back("--frames");
        args.push_back("1");
        EXPECT_EQ(testsupport::RunProgram(args, dir), 2);
        EXPECT_NE(testsupport::ReadFile(dir / "err.txt").find("korvamo-ar: "), std::string::npos);
    }
}

// --- the AR layer's entries ---

class TraceArTest : public testsupport::EngineTest {};

TEST_F(TraceArTest, EngineEventsAndEachObserversStatusChangesAreWritten) {
    const auto dir = Scratch();
    const auto file = dir / "ar.jsonl";
    auto& trace = engine.Set(std::make_shared<zelto::Trace>(engine, ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), true));
    trekora::ArEngine& ar = trekora::ArEngine::Of(engine);
    korvamo::FeedArEvents(engine, trace);
    auto* target = engine.CreateSceneObject("Astronaut")->Attach<trekora::ImageTargetBehaviour>();
    target->TargetName = "Astronaut";
    auto* device = engine.CreateSceneObject("Camera")->Attach<trekora::DevicePoseBehaviour>();
    Frames(1);

    using trekora::Status;
    using trekora::StatusInfo;
    // Both statuses are reported before the same frame step, which is why their entries are later
    // expected to carry the same frame number.
    device->ReportStatus({Status::LIMITED, StatusInfo::INITIALIZING});
    target->ReportStatus({Status::TRACKED, StatusInfo::NORMAL});
    Frames(1);
    Frames(1);  // no change, no entry
    // This is reported before the start and stop calls but expected after them in the trace:
    // engine events are written when they happen, the status only when the next frame looks at it.
    target->ReportStatus({Status::EXTENDED_TRACKED, StatusInfo::NORMAL});
    ar.OnStarted();
    ar.OnStopped();
    Frames(1);
    zelto::Trace::Stop(engine);

    const auto entries = testsupport::ReadTrace(file);
    json missing;
    EXPECT_TRUE(ContainsInOrder(entries,
                                {
                                    {{"kind", "target_status"}, {"name", "Astronaut"}, {"status", "TRACKED"}, {"statusInfo", "NORMAL"}, {"observer", "image"}},
                                    {{"kind", "ar_started"}},
                                    {{"kind", "ar_stopped"}},
                                    {{"kind", "target_status"}, {"name", "Astronaut"}, {"status", "EXTENDED_TRACKED"}},
                                },
                                &missing))
        << "missing " << missing.dump() << " in " << json(entries).dump();
    // Three frames follow the first report, yet there are two entries, TRACKED and
    // EXTENDED_TRACKED, because the middle frame changed nothing.
    EXPECT_EQ(OfKind(entries, "target_status").size(), 2u);
    // Statuses are looked at once a frame: the device's comes in the frame it changed.
    const auto devicePose = OfKind(entries, "device_pose_status");
    ASSERT_EQ(devicePose.size(), 1u);
    EXPECT_EQ(devicePose[0]["status"], "LIMITED");
    EXPECT_EQ(devicePose[0]["statusInfo"], "INITIALIZING");
    EXPECT_EQ(devicePose[0]["frame"], OfKind(entries, "target_status")[0]["frame"]);
    EXPECT_FALSE(devicePose[0].contains("name"));
    // A stopped trace hears no more of the AR engine.
    ar.OnStarted();
    // The one entry is from the call made before the trace was stopped; the second call must leave
    // the file as it was.
    EXPECT_EQ(OfKind(testsupport::ReadTrace(file), "ar_started").size(), 1u);
}

}  // namespace
