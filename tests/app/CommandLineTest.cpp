/*
 * Checks the command line at two levels: by calling the parser directly, and by starting the built
 * program and comparing its exit code, stdout and stderr. The direct tests go through Parse, which
 * supplies the program name. The others go through RunBinary, which runs the program in the test's
 * scratch folder and reads the captured output back from files there. Those tests also write their
 * input files into that folder first, so Scratch() has to give the same folder, with its files
 * intact, each time it is called within one test.
 */
#include "support/ReadFile.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "App.h"
#include "support/Program.h"
#include "support/ScratchDir.h"

namespace {

using testsupport::ReadFile;

struct RunResult {
    // Stays -1 until a run has stored its result. No case expects -1, so a result that was never
    // filled in cannot pass for a success.
    int code = -1;
    std::string out, err;
};

// One folder per test: ctest runs the tests that start the program side by side.
std::filesystem::path Scratch() { return testsupport::TestFolder("korvamo-cli-test", true); }

// Runs korvamo-ar with these arguments and reads back what it wrote.
RunResult RunBinary(std::vector<std::string> args) {
    const auto dir = Scratch();
    RunResult r;
    // The output files are complete only once RunProgram has returned, so they are read after it.
    // Each run must also start err.txt afresh, because the scene test compares all activation
    // lines in it with the list of a single case.
    r.code = testsupport::RunProgram(std::move(args), dir);
    r.out = ReadFile(dir / "out.txt");
    r.err = ReadFile(dir / "err.txt");
    return r;
}

std::string Data(const std::string& name) { return std::string(KORVAMO_SOURCE_DIR) + "/tests/data/" + name; }

// Puts the program name at index 0, where a real argv has it, so that the arguments under test
// start at index 1. Unlike main's argv, this array has no null pointer after its last entry: the
// parser has to go by the count.
korvamo::ParsedCommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "korvamo-ar");
    return korvamo::ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, ParsesEveryOption) {
    // --seconds is left out because it cannot be combined with --frames. The seed is the largest
    // 32-bit unsigned value; the next one up is among the rejected cases below.
    auto p = Parse({"--assets", "/srv/assets", "--scene", "MainMenu", "--session", "demo.json", "--input", "in.jsonl", "--frames", "10", "--fps",
                    "30", "--editor", "--realtime", "--log-level", "WARNING", "--log-file", "log.txt", "--profile",
                    "tablet", "--persistent-data", "/tmp/d", "--open-urls", "--seed", "4294967295"});
    // Has to stop the test on failure, since the next line dereferences the options.
    ASSERT_TRUE(p.options) << p.err;
    const korvamo::AppOptions& o = *p.options;
    EXPECT_EQ(o.assets, "/srv/assets");
    EXPECT_EQ(o.scene, "MainMenu");
    EXPECT_EQ(o.session, "demo.json");
    EXPECT_EQ(o.input, "in.jsonl");
    EXPECT_EQ(o.frames, 10);
    EXPECT_DOUBLE_EQ(o.fps, 30);
    EXPECT_TRUE(o.editor && o.realtime && o.openUrls);
    EXPECT_EQ(o.logFile, "log.txt");
    EXPECT_EQ(o.profile, "tablet");
    EXPECT_EQ(o.persistentData, "/tmp/d");
    EXPECT_EQ(o.seed, 4294967295u);
    // With no arguments the parser must still give options, filled with the defaults.
    EXPECT_DOUBLE_EQ(Parse({}).options->seconds, korvamo::DEFAULT_SECONDS);
    EXPECT_EQ(Parse({}).options->seed, zelto::Random::DEFAULT_SEED);
}

TEST(CommandLine, BadArgumentsExitWithTwoAndNameTheCause) {
    struct Case {
        std::vector<const char*> args;
        const char* cause;
    };
    // The cases sit on the edges of the accepted ranges: --seconds may be 0 but not negative,
    // while --fps must be above 0. 1e400 is too large for a double and has to be refused like
    // "inf". The seeds -1 and 4294967296 lie one step outside 0 to 4294967295.
    for (const Case& c : {Case{{"--bogus"}, "--bogus"},
                          Case{{"--seconds", "-1"}, "--seconds: must be at least 0, got -1\n"},
                          Case{{"--seconds", "ten"}, "--seconds"},
                          Case{{"--fps", "0"}, "--fps: must be more than 0, got 0\n"},
                          Case{{"--seconds", "nan"}, "finite"},
                          Case{{"--fps", "nan"}, "finite"},
                          Case{{"--seconds", "inf"}, "finite"},
                          Case{{"--fps", "1e400"}, "finite"},
                          Case{{"--seconds", "1", "--frames", "5"}, "excludes"},
                          Case{{"--log-level", "chatty"}, "--log-level"},
                          Case{{"--seed", "-1"}, "--seed"},
                          Case{{"--seed", "4294967296"}, "--seed"},
                          Case{{"--seed", "lucky"}, "--seed"},
                          Case{{"stray"}, "stray"}}) {
        // front() needs at least one argument in each case. Several cases share their first
        // argument, so a failed cause check also prints the parser's message.
        SCOPED_TRACE(c.args.front());
        auto p = Parse(c.args);
        EXPECT_FALSE(p.options);
        EXPECT_EQ(p.exitCode, korvamo::EXIT_BAD_ARGUMENTS);
        EXPECT_NE(p.err.find(c.cause), std::string::npos) << p.err;
    }
}

TEST(CommandLine, HelpListsTheOptionsAndTheExitCodes) {
    auto p = Parse({"--help"});
    // Missing options mean only that there is nothing to run. The exit code tells help (0) from
    // bad arguments, and the help text goes to out instead of err.
    EXPECT_FALSE(p.options);
    EXPECT_EQ(p.exitCode, 0);
    for (const char* part : {"--scene", "--session", "--input", "--seconds", "--frames", "--fps", "--editor", "--seed",
                             "--realtime", "--log-level", "--log-file", "--profile", "--version", "Exit codes:",
                             "2  bad arguments", "3  a bad data file"})
        EXPECT_NE(p.out.find(part), std::string::npos) << part;
}

TEST(CommandLineRun, ExitCodesOfTheProgram) {
    const auto dir = Scratch();
    std::ofstream(dir / "bad-input.jsonl") << "{\"t\": 0, \"tap\": [1, 2]}\n{\"t\": 1, \"tap\": \"\"}\n";
    std::ofstream(dir / "bad-profile.json") << R"({"screen": {"width": -5}})";
    std::ofstream(dir / "bad-session.json") << "{not json";
    // Another product's assets: its own name and version, and no scenes to run.
    std::filesystem::create_directories(dir / "other-assets" / "settings");
    // This one file is enough for --version to print the other name and version, but a normal run
    // with the same folder stops at the session file with code 3.
    std::ofstream(dir / "other-assets" / "settings" / "app.json") << R"({"appName": "Other Thing", "version": "9.1"})";
    const std::string other = (dir / "other-assets").string();
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* out;  // part of stdout
        const char* err;  // part of stderr
    };
    // Code 2 covers arguments that cannot be used, code 3 files that are missing or malformed. The
    // --scene option can give either: the unknown name "Atlantis" ends with 2, the path to
    // Nowhere.json with 3.
    for (const Case& c : {
             Case{{}, 0, "", ""},
             Case{{"--scene", "Default", "--frames", "3", "--editor"}, 0, "", ""},
             Case{{"--version"}, 0, "Korvamo AR 1.0.0\nZelto ", ""},
             Case{{"--version"}, 0, "\nTrekora ", ""},
             Case{{"--version", "--assets", other}, 0, "Other Thing 9.1\nZelto ", ""},
             Case{{"--assets", other}, 3, "", "sessions/demo.json: cannot read the session file: no such file"},
             Case{{"--assets", (dir / "no-assets").string()}, 3, "", "no-assets: the assets folder does not exist"},
             Case{{"--help"}, 0, "Exit codes:", ""},
             Case{{"--nope"}, 2, "", "--nope"},
             Case{{"--scene", "Atlantis"}, 2, "", "unknown scene 'Atlantis'; the build list has: "},
             Case{{"--log-file", "/nonexistent-dir/log.txt"}, 2, "", "cannot open the log file"},
             Case{{"--scene", Data("scenes/BadTransform.json")}, 3, "", "BadTransform.json: Camera/Lens: Transform.scale: expected a 3-vector"},
             Case{{"--scene", Data("scenes/Nowhere.json")}, 3, "", "Nowhere.json: cannot read the scene file"},
             Case{{"--input", (dir / "bad-input.jsonl").string()}, 3, "", "bad-input.jsonl:2: \"tap\" has an empty path"},
             Case{{"--input", (dir / "none.jsonl").string()}, 3, "", "none.jsonl: cannot read the input script"},
             Case{{"--profile", (dir / "bad-profile.json").string()}, 3, "", "bad-profile.json: screen.width"},
             Case{{"--profile", "no-such-profile"}, 3, "", "no-such-profile.json: cannot read the device profile"},
             Case{{"--session", (dir / "bad-session.json").string()}, 3, "", "bad-session.json:1:"},
             Case{{"--session", (dir / "no-session.json").string()}, 3, "", "no-session.json: cannot read the session file: no such file"},
         }) {
        std::string joined;
        for (auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        RunResult r = RunBinary(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

TEST(CommandLineRun, ARunOfSomeSecondsIncludesTheFrameThatLandsOnItsEnd) {
    // Taps on paths that lead nowhere are logged when they come due, which shows
    // whether their frame ran.
    const auto script = Scratch() / "at-the-end.jsonl";
    struct Case {
        std::vector<std::string> args;
        const char* end;   // the run's length in seconds, as the script writes it
        const char* next;  // the time of the frame after it
    };
    // Each second time is the end plus one frame: 8 + 1/60 = 8.0166667 at the default rate, 1 +
    // 1/25 = 1.04, 2 + 1/50 = 2.02 and 0.5 + 1/90 = 0.5111111.
    for (const Case& c : {Case{{}, "8", "8.0166667"}, Case{{"--seconds", "1", "--fps", "25"}, "1", "1.04"},
                          Case{{"--seconds", "2", "--fps", "50"}, "2", "2.02"},
                          Case{{"--seconds", "0.5", "--fps", "90"}, "0.5", "0.5111111"}}) {
        SCOPED_TRACE(std::string("end ") + c.end);
        std::ofstream(script) << "{\"t\": " << c.end << ", \"tap\": \"AtTheEnd\"}\n"
                              << "{\"t\": " << c.next << ", \"tap\": \"PastTheEnd\"}\n";
        std::vector<std::string> args = c.args;
        // --input must stay last in this list, because the script path pushed next is its value.
        for (const char* a : {"--scene", "Default", "--input"}) args.push_back(a);
        args.push_back(script.string());
        RunResult r = RunBinary(args);
        EXPECT_EQ(r.code, 0) << r.err;
        // Both checks are needed: without the first, a run that stopped too early would also pass
        // for having no "PastTheEnd".
        EXPECT_NE(r.err.find("cannot reach 'AtTheEnd'"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("PastTheEnd"), std::string::npos) << r.err;
    }
}

TEST(CommandLineRun, EachActiveSceneIsLoggedAndASummaryLineEndsTheRun) {
    const auto quit = Scratch() / "quit.jsonl";
    std::ofstream(quit) << "{\"t\": 1, \"tapText\": \"Sair\"}\n";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> scenes;  // the activation lines, in order
        std::string summary;              // the last line, without its wall time
    };
    // The simulated time is frames divided by the rate: 480 / 60 = 8.000, 61 / 60 = 1.017 and 10 /
    // 30 = 0.333. The asterisk marks where the wall time goes.
    for (const Case& c : {
             // With no arguments the run goes through the splash and the loading bar and stops in the main menu.
             Case{{}, {"Splash", "Loading", "MainMenu"}, "Run ended after 480 frames, 8.000 s simulated, * in scene \"MainMenu\": length reached"},
             Case{{"--scene", "MainMenu", "--input", quit.string()}, {"MainMenu"},
                  "Run ended after 61 frames, 1.017 s simulated, * in scene \"MainMenu\": the app quit (exit code 0)"},
             Case{{"--scene", "Default", "--frames", "10", "--fps", "30"}, {"Default"},
                  "Run ended after 10 frames, 0.333 s simulated, * in scene \"Default\": length reached"},
         }) {
        SCOPED_TRACE(c.summary);
        RunResult r = RunBinary(c.args);
        EXPECT_EQ(r.code, 0) << r.err;
        std::istringstream lines(r.err);
        std::vector<std::string> scenes;
        std::string line, last;
        while (std::getline(lines, line)) {
            // The scene name is what remains between the two. For a 28-character line naming
            // "Splash", 28 - 14 - 8 leaves its 6 characters.
            const std::string prefix = "[info] Scene \"", suffix = "\" active";
            if (line.starts_with(prefix) && line.ends_with(suffix))
                scenes.push_back(line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()));
            if (!line.empty()) last = line;
        }
        EXPECT_EQ(scenes, c.scenes) << r.err;
        // The wall time varies from run to run: only its form is checked.
        const size_t star = c.summary.find('*');
        // These two stop the test on failure because the cut below relies on both fixed parts
        // being present in the line.
        ASSERT_TRUE(last.starts_with(c.summary.substr(0, star))) << last;
        ASSERT_TRUE(last.ends_with(c.summary.substr(star + 1))) << last;
        // The asterisk counts as one character of the summary, hence the + 1. With a summary of 80
        // characters and a last line of 92, the wall part is 92 - 80 + 1 = 13 long, as in "0.412 s
        // wall,".
        const std::string wall = last.substr(star, last.size() - c.summary.size() + 1);
        // The suffix test comes first, so wall[0] exists when it is read. The cast is needed
        // because isdigit is undefined for negative char values.
        EXPECT_TRUE(wall.ends_with(" s wall,") && std::isdigit(static_cast<unsigned char>(wall[0]))) << wall;
    }
}

}  // namespace
