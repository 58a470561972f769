#pragma once
// The korvamo-ar program: command line and run loop.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelto {
class Engine;
}

namespace korvamo {

// Exit codes, listed in --help.
enum ExitCode : int {
    EXIT_OK = 0,             // the run ended or the app quit
    EXIT_INTERNAL = 1,       // an unexpected failure inside the app
    EXIT_BAD_ARGUMENTS = 2,  // an unknown option, a bad value, an unknown scene name
    EXIT_BAD_DATA = 3,       // a data file that is missing or bad: scene, input script, profile, settings
};

struct AppOptions {
    std::string scene;    // a build-list name or a scene file (.json); empty: the first of the build list
    std::string input;    // scripted input timeline (JSON Lines)
    std::string session;  // recorded AR session, for the AR layer
    std::string profile;  // device profile file or name; empty: assets/profiles/phone.json
    double seconds = 3.0;
    int64_t frames = -1;  // when given, the run length in frames instead of seconds
    double fps = 60.0;
    bool realtime = false;
    bool editor = false;
    std::string logLevel = "info";
    std::string logFile;
    std::string persistentData;  // the app's persistent data folder; empty: the XDG default
    bool openUrls = false;       // hand opened addresses to the desktop's opener
};

struct ParsedCommandLine {
    std::optional<AppOptions> options;  // none: exit with `exitCode` (help, version or an error)
    int exitCode = EXIT_OK;
    std::string out;  // for stdout (help, version)
    std::string err;  // for stderr (the cause of a bad argument)
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);
std::string VersionText();

// Layers that join the run (the AR layer) add a step that sets up their
// services once the engine has its own; a step returns EXIT_OK, or an exit
// code after writing the cause to stderr.
using SetupStep = std::function<int(zelto::Engine&, const AppOptions&)>;
void AddSetupStep(SetupStep step);
// A line of --version ("Trekora 1.0.0").
void AddVersionLine(std::string line);

int RunApp(int argc, char** argv);

}  // namespace korvamo
