#include "App.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "trekora/ArTypes.h"
#include "zelto/Application.h"
#include "zelto/Engine.h"
#include "zelto/Input.h"
#include "zelto/InputScript.h"
#include "zelto/Log.h"
#include "zelto/AssetStore.h"
#include "zelto/Runner.h"
#include "zelto/SceneManager.h"
#include "zelto/TypeRegistry.h"

namespace korvamo {

namespace {

constexpr const char* kExitCodes =
    "Exit codes:\n"
    "  0  the run ended (its length was reached) or the app quit\n"
    "  1  an unexpected failure inside the app\n"
    "  2  bad arguments: an unknown option, a bad value, an unknown scene name\n"
    "  3  a bad data file: a scene, input script, device profile, settings or build list that is missing or "
    "invalid\n";

std::vector<SetupStep>& SetupSteps() {
    static std::vector<SetupStep> steps;
    return steps;
}

std::vector<std::string>& VersionLines() {
    static std::vector<std::string> lines;
    return lines;
}

int Fail(int code, const std::string& cause) {
    std::cerr << "korvamo-ar: " << cause << std::endl;
    return code;
}

zelto::LogLevel LevelOf(const std::string& name) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == "error") return zelto::LogLevel::Error;
    if (n == "warning") return zelto::LogLevel::Warning;
    return zelto::LogLevel::Info;
}

// A profile is a file, or the name of one in assets/profiles/.
std::filesystem::path ProfileFile(zelto::Engine& engine, const std::string& profile) {
    if (profile.empty()) return {};
    std::filesystem::path p(profile);
    if (std::filesystem::exists(p) || profile.find('/') != std::string::npos ||
        p.extension() == ".json")
        return p;
    return zelto::AssetStore::Of(engine).root() / "profiles" / (profile + ".json");
}

// Removes a log sink when the run ends, however it ends.
struct SinkGuard {
    std::shared_ptr<zelto::LogSink> sink;
    ~SinkGuard() {
        if (sink) zelto::Log::RemoveSink(sink);
    }
};

}  // namespace

void AddSetupStep(SetupStep step) { SetupSteps().push_back(std::move(step)); }
void AddVersionLine(std::string line) { VersionLines().push_back(std::move(line)); }

std::string VersionText() {
    std::string text = "Korvamo AR " + zelto::AppSettings{}.version;
    // The product's own version comes from its settings file when there is one.
    const auto settings = zelto::AssetStore::DefaultRoot() / "settings" / "app.json";
    try {
        if (std::filesystem::exists(settings)) {
            auto s = zelto::AppSettings::Load(settings);
            text = s.appName + " " + s.version;
        }
    } catch (const zelto::LoadError&) {
    }
    text += std::string("\nZelto ") + zelto::ZELTO_VERSION;
    text += std::string("\nTrekora ") + trekora::TREKORA_VERSION;
    for (const std::string& line : VersionLines()) text += "\n" + line;
    return text;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
    ParsedCommandLine result;
    AppOptions o;
    CLI::App app{"Korvamo AR: the maker Korvamo's augmented-reality app, run headless.", "korvamo-ar"};
    app.footer(kExitCodes);
    app.add_option("--scene", o.scene,
                   "First scene: a name of the build list (assets/build.json) or a scene file (.json); "
                   "default the first of the build list");
    app.add_option("--session", o.session, "Recorded AR session for the recording play mode");
    app.add_option("--input", o.input, "Scripted input timeline (JSON Lines, see docs/input-format.md)");
    auto* seconds = app.add_option("--seconds", o.seconds,
                                   "Run length in seconds of simulated time, the frame that lands on its end "
                                   "included (default 3)")
                        ->check(CLI::NonNegativeNumber);
    auto* frames =
        app.add_option("--frames", o.frames, "Run length in frames, instead of seconds")->check(CLI::NonNegativeNumber);
    seconds->excludes(frames);
    app.add_option("--fps", o.fps, "Frames per second of the fixed step (default 60)")->check(CLI::PositiveNumber);
    app.add_flag("--realtime", o.realtime, "Pace frames to the wall clock (default: as fast as possible)");
    app.add_flag("--editor", o.editor, "Behave as inside the engine's editor (quitting does nothing)");
    app.add_option("--log-level", o.logLevel, "Lowest level logged: info, warning or error (default info)")
        ->check(CLI::IsMember({"info", "warning", "error"}, CLI::ignore_case));
    app.add_option("--log-file", o.logFile, "Write the log to this file instead of stderr");
    app.add_option("--profile", o.profile,
                   "Device profile: a file, or a name in assets/profiles/ (default phone: 1080 x 2400 portrait)");
    app.add_option("--persistent-data", o.persistentData,
                   "The app's persistent data folder (default $XDG_DATA_HOME/korvamo-ar)");
    app.add_flag("--open-urls", o.openUrls,
                 "Hand opened addresses to the desktop's opener (xdg-open); they are always printed to stdout");
    app.set_version_flag("--version", VersionText(), "Print the app, Zelto and Trekora versions and exit");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream out, err;
        const int code = app.exit(e, out, err);
        result.out = out.str();
        result.err = err.str();
        result.exitCode = code == 0 ? EXIT_OK : EXIT_BAD_ARGUMENTS;
        return result;
    }
    result.options = o;
    return result;
}

int RunApp(int argc, char** argv) {
    ParsedCommandLine parsed = ParseCommandLine(argc, argv);
    std::cout << parsed.out;
    std::cerr << parsed.err;
    if (!parsed.options) return parsed.exitCode;
    const AppOptions& o = *parsed.options;

    SinkGuard guard;
    if (!o.logFile.empty()) {
        auto file = std::make_shared<zelto::FileSink>(o.logFile);
        if (!file->ok()) return Fail(EXIT_BAD_ARGUMENTS, "cannot open the log file '" + o.logFile + "'");
        guard.sink = file;
    } else {
        guard.sink = std::make_shared<zelto::ConsoleSink>();
    }
    guard.sink->SetMinLevel(LevelOf(o.logLevel));
    zelto::Log::AddSink(guard.sink);

    zelto::Engine engine;
    engine.time().SetWallClockStartToHost();

    zelto::ServiceOptions services;
    services.profile = ProfileFile(engine, o.profile);
    services.editor = o.editor;
    services.appDataFolder = o.persistentData;
    services.printUrls = true;
    services.desktopOpener = o.openUrls;
    try {
        zelto::InstallServices(engine, services);
    } catch (const zelto::LoadError& e) {
        return Fail(EXIT_BAD_DATA, e.what());
    }
    for (const SetupStep& step : SetupSteps())
        if (int code = step(engine, o); code != EXIT_OK) return code;

    if (!o.input.empty()) {
        try {
            engine.Get<zelto::Input>()->SetSource(zelto::InputScript::Load(o.input));
        } catch (const zelto::LoadError& e) {
            return Fail(EXIT_BAD_DATA, e.what());
        }
    }

    // The first scene, loaded before the first frame.
    zelto::SceneManager& scenes = *engine.Get<zelto::SceneManager>();
    const zelto::Scene* before = &engine.activeScene();
    if (std::filesystem::path(o.scene).extension() == ".json") {
        if (!std::filesystem::exists(o.scene)) return Fail(EXIT_BAD_DATA, o.scene + ": cannot read the scene file");
        if (!scenes.LoadSceneFile(o.scene)) return Fail(EXIT_BAD_DATA, scenes.lastError());
    } else {
        std::string name = o.scene;
        if (name.empty()) {
            if (scenes.buildSceneCount() == 0) return Fail(EXIT_BAD_DATA, "the build list has no scenes");
            name = scenes.buildList().front().name;
        }
        const int index = scenes.BuildIndexByName(name);
        if (index < 0) {
            std::string names;
            for (const auto& entry : scenes.buildList()) names += (names.empty() ? "" : ", ") + entry.name;
            return Fail(EXIT_BAD_ARGUMENTS, "unknown scene '" + name + "'; the build list has: " + names);
        }
        scenes.LoadScene(index);
        if (&engine.activeScene() == before) return Fail(EXIT_BAD_DATA, scenes.lastError());
    }

    zelto::RunOptions run;
    run.fps = o.fps;
    run.realtime = o.realtime;
    if (o.frames >= 0)
        run.maxFrames = o.frames;
    else
        run.maxSeconds = o.seconds;
    return zelto::RunHeadless(engine, run);
}

}  // namespace korvamo
