#pragma once
// The korvamo-ar program: command line, start-up and run loop.
//
//   main -> RunApp: parse the command line, set the log up, then StartUp:
//     1. the engine's services (InstallServices): assets folder, settings,
//        application, input and its UI path resolver, screen, device facts,
//        scenes and the build list
//     2. the AR layer (trekora::Install): the recording play mode, then the
//        AR engine's start as its configuration says
//     3. the scripted input, when --input names one
//     4. the run trace, when --trace names a file (docs/trace-format.md)
//     5. the first scene (every scene that becomes active is logged)
//   then the headless run loop, and its summary line on stderr.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "zelto/Math.h"  // Random::DEFAULT_SEED

namespace zelto {
class Engine;
}

namespace korvamo {

// Exit codes, listed in --help.
enum ExitCode : int {
    EXIT_OK = 0,             // the run ended or the app quit
    EXIT_INTERNAL = 1,       // an unexpected failure inside the app
    EXIT_BAD_ARGUMENTS = 2,  // an unknown option, a bad value, an unknown scene name
    EXIT_BAD_DATA = 3,       // a data file that is missing or bad: scene, input script, profile, settings,
                             // the live video or its camera calibration
};

// The run length without --seconds or --frames: the splash (5 s) and the
// loading bar (2 s) pass and the main menu shows for about a second, its
// overlay faded away.
constexpr double DEFAULT_SECONDS = 8.0;

struct AppOptions {
    std::string assets;   // the assets folder; empty: DefaultAssetsFolder()
    std::string scene;    // a build-list name or a scene file (.json); empty: the first of the build list
    std::string input;    // scripted input timeline (JSON Lines)
    std::string session;  // recorded AR session, for the AR layer
    std::string profile;  // device profile file or name; empty: assets/profiles/phone.json
    double seconds = DEFAULT_SECONDS;
    int64_t frames = -1;  // when given, the run length in frames instead of seconds
    double fps = 60.0;
    bool realtime = false;
    bool editor = false;
    std::string logLevel = "info";
    std::string logFile;
    std::string persistentData;  // the app's persistent data folder; empty: the XDG default
    bool openUrls = false;       // hand opened addresses to the desktop's opener
    std::string trace;               // JSON Lines trace of the run ("-": stdout); empty: none
    std::vector<std::string> watch;  // values the trace writes when they change: PATH[:pose|rect]
    uint32_t seed = zelto::Random::DEFAULT_SEED;  // the engine's random source
    bool record = false;  // record the AR session from the engine's start to the run's end
    bool installDatasets = false;  // copy the sample area datasets into the storage root first
    std::vector<std::string> screenshots;  // T=FILE: the frame at game time T as a PNG
    std::string framesOut;                 // a folder for a PNG every `every` frames
    int every = 1;
    bool window = false;  // draw into a window, paced to the wall clock, its events as input
    std::string video;        // live tracking on this video file (with --calibration)
    std::string camera;       // live tracking on this V4L2 camera (with --calibration)
    std::string calibration;  // the camera calibration of --video or --camera (docs/camera-calibration.md)
    std::string targets;      // the image-target database of a live run (docs/target-database-format.md)
};

struct ParsedCommandLine {
    std::optional<AppOptions> options;  // none: exit with `exitCode` (help, version or an error)
    int exitCode = EXIT_OK;
    std::string out;  // for stdout (help, version)
    std::string err;  // for stderr (the cause of a bad argument)
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);
// The app's, Zelto's and Trekora's versions; the app's from its settings in `assets`.
std::string VersionText(const std::filesystem::path& assets);

// The assets folder when --assets names none: assets/ beside the
// executable, else the source tree's.
std::filesystem::path DefaultAssetsFolder();
// The folder the options name, or the default.
std::filesystem::path AssetsFolderOf(const AppOptions& options);

// Sets the engine up for a run, in the order above; EXIT_OK, or an exit code
// after writing the cause to stderr.
int StartUp(zelto::Engine& engine, const AppOptions& options);

// The line that ends a run, on stderr:
//   Run ended after 480 frames, 8.000 s simulated, 0.004 s wall, in scene "MainMenu": length reached
// The cause is "length reached" or "the app quit (exit code N)"; the wall time
// counts from the start-up.
std::string RunSummary(zelto::Engine& engine, double wallSeconds);

int RunApp(int argc, char** argv);

}  // namespace korvamo
