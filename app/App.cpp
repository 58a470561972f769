/*
 * Turns the command line into options, brings an engine up from them, runs it and reduces the
 * outcome to an exit code. RunApp drives it: ParseCommandLine gives either options or ready text
 * with a code, then StartUp fills the engine step by step and the headless loop runs it. Steps
 * that fail hand back a cause, which Fail prints. Local objects in RunApp are declared in the
 * order log sink, engine, trace guard, capture. They are destroyed in reverse, so the image
 * capture and the trace end while the engine still exists, and the log outlives it.
 */
#include "App.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "trekora/ArTypes.h"
#include "trekora/ArEngine.h"
#include "trekora/Install.h"
#include "Capture.h"
#include "trekora/live/LiveSource.h"
#include "trekora/live/vision/LiveTracking.h"
#include "trekora/SessionRecorder.h"
#include "TraceFeeds.h"
#include "experiences/area/DirectoryScanner.h"
#include "zelto/Application.h"
#include "zelto/DataFile.h"
#include "zelto/Engine.h"
#include "zelto/Input.h"
#include "zelto/InputScript.h"
#include "zelto/Log.h"
#include "zelto/Runner.h"
#include "zelto/SceneManager.h"
#include "zelto/SceneObject.h"
#include "zelto/Trace.h"
#include "zelto/Time.h"
#include "zelto/TypeRegistry.h"

namespace korvamo {

namespace {

constexpr const char* kExitCodes =
    "Exit codes:\n"
    "  0  the run ended (its length was reached) or the app quit\n"
    "  1  an unexpected failure inside the app\n"
    "  2  bad arguments: an unknown option, a bad value, an unknown scene name\n"
    "  3  a bad data file: a scene, input script, device profile, settings, build list, live video, camera "
    "calibration or image-target database that is missing or invalid, or a live camera device that is missing or not a camera\n";

// Writes straight to stderr, not through the log, so the cause shows on the terminal even with
// --log-file. Handing the code back lets a caller print and leave in one statement.
int Fail(int code, const std::string& cause) {
    std::cerr << "korvamo-ar: " << cause << std::endl;
    return code;
}

// Matches in lower case, so "Warning" gives Warning. A name that is neither error nor warning, the
// empty one included, gives Info. The cast to unsigned char is needed because tolower is undefined
// for negative char values.
zelto::LogLevel LevelOf(const std::string& name) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == "error") return zelto::LogLevel::Error;
    if (n == "warning") return zelto::LogLevel::Warning;
    return zelto::LogLevel::Info;
}

// A profile is a file, or the name of one in assets/profiles/.
std::filesystem::path ProfileFile(const std::string& profile, const std::filesystem::path& assets) {
    // An empty name stays an empty path, which leaves the choice of the default profile to the
    // services.
    if (profile.empty()) return {};
    std::filesystem::path p(profile);
    // Something that exists at the path wins over a bundled profile of the same name. A slash or a
    // .json ending marks the text as a file even when nothing is there, so a later load error
    // names the path the user typed. With nothing called tablet in the working folder, "tablet"
    // becomes profiles/tablet.json under the assets, while "my/tablet" stays as it is.
    if (!zelto::NothingAt(p) || profile.find('/') != std::string::npos ||
        p.extension() == ".json")
        return p;
    return assets / "profiles" / (profile + ".json");
}

// Removes a log sink when the run ends, however it ends.
struct SinkGuard {
    // Null until RunApp has picked a sink, so leaving early with an unopened log file removes
    // nothing.
    std::shared_ptr<zelto::LogSink> sink;
    ~SinkGuard() {
        if (sink) zelto::Log::RemoveSink(sink);
    }
};

// Ends the run trace, its last frame written, while the engine is still whole.
struct TraceGuard {
    // Held by reference: the guard must be declared after the engine, so that it is destroyed
    // before it.
    zelto::Engine& engine;
    ~TraceGuard() { zelto::Trace::Stop(engine); }
};

}  // namespace

std::filesystem::path DefaultAssetsFolder() {
    // The error_code overloads report failure without throwing, so a system without /proc simply
    // falls through to the source tree's folder.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto beside = exe.parent_path() / "assets";
        if (std::filesystem::is_directory(beside, ec)) return beside;
    }
    // Returned without a check that it exists; StartUp makes that check for whichever folder was
    // chosen.
    return KORVAMO_SOURCE_ASSETS;
}

std::filesystem::path AssetsFolderOf(const AppOptions& options) {
    return options.assets.empty() ? DefaultAssetsFolder() : std::filesystem::path(options.assets);
}

std::string VersionText(const std::filesystem::path& assets) {
    // The product's name and version come from its settings file; without
    // one the program names itself.
    std::string text = std::string("korvamo-ar ") + zelto::AppSettings{}.version;
    const auto settings = assets / "settings" / "app.json";
    // The text is replaced only once the settings have loaded, so a missing or invalid file leaves
    // the built-in name and version standing. A file with an empty app name still supplies its
    // version.
    try {
        if (!zelto::NothingAt(settings)) {
            auto s = zelto::AppSettings::Load(settings);
            text = (s.appName.empty() ? std::string("korvamo-ar") : s.appName) + " " + s.version;
        }
    } catch (const zelto::LoadError&) {
    }
    text += std::string("\nZelto ") + zelto::ZELTO_VERSION;
    text += std::string("\nTrekora ") + trekora::TREKORA_VERSION;
    return text;
}

// "nan" and "inf" read as numbers, but no run can last or step by them.
const CLI::Validator kFiniteNumber(
    [](std::string& text) -> std::string {
        char* end = nullptr;
        // An overflowing value such as 1e999 comes back as infinity and is refused too. Text with
        // a numeric start, such as "8x", passes here on its 8; the option's own conversion has to
        // judge the rest.
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str()) return {};  // not a number at all: the option's own check says so
        return std::isfinite(value) ? std::string() : "must be a finite number, got " + text;
    },
    "FINITE");

// Range checks that print their limit plainly (the library's own print the
// largest double in full).
CLI::Validator AtLeast(double lowest, bool inclusive) {
    // The lambda copies both arguments, because the validator goes on being used after this
    // function has returned. An empty string from it means the value passed.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (end == text.c_str()) return {};
            // With lowest 0, the text "0" passes when inclusive and fails when not. NaN compares
            // false either way, so it would fail here as well.
            if (inclusive ? value >= lowest : value > lowest) return {};
            return fmt::format("must be {} {}, got {}", inclusive ? "at least" : "more than", lowest, text);
        },
        inclusive ? ">=" + fmt::format("{}", lowest) : ">" + fmt::format("{}", lowest));
}

// Neither prints nor exits, so a caller can inspect the result. The options are set only at the
// very end; each earlier return leaves them empty and carries the exit code, with text for stdout
// or stderr.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
    ParsedCommandLine result;
    // The options below are bound to the fields of this object by reference, so it has to stay
    // alive and in place until parsing is done.
    AppOptions o;
    CLI::App app{"Korvamo AR: the maker Korvamo's augmented-reality app, run headless.", "korvamo-ar"};
    app.footer(kExitCodes);
    app.add_option("--assets", o.assets,
                   "The assets folder (default: assets/ beside the executable, else the source tree's)");
    app.add_option("--scene", o.scene,
                   "First scene: a name of the build list (assets/build.json) or a scene file (.json); "
                   "default the first of the build list");
    app.add_option("--session", o.session, "Recorded AR session for the recording play mode");
    app.add_option("--input", o.input, "Scripted input timeline (JSON Lines, see docs/input-format.md)");
    auto* seconds = app.add_option("--seconds", o.seconds,
                                   "Run length in seconds of simulated time, the frame that lands on its end "
                                   "included (default 8: the splash, the loading bar and the main menu)")
                        ->check(kFiniteNumber)
                        ->check(AtLeast(0, true));
    // The check refuses negative counts, so the default of -1 can only mean that the option was
    // not given. RunApp relies on that to choose between frames and seconds.
    auto* frames =
        app.add_option("--frames", o.frames, "Run length in frames, instead of seconds")->check(AtLeast(0, true));
    seconds->excludes(frames);
    // Zero is excluded here, unlike for the run length: a rate of 0 frames per second has no step
    // length.
    app.add_option("--fps", o.fps, "Frames per second of the fixed step (default 60)")
        ->check(kFiniteNumber)
        ->check(AtLeast(0, false));
    app.add_flag("--realtime", o.realtime, "Pace frames to the wall clock (default: as fast as possible)");
    app.add_flag("--editor", o.editor, "Behave as inside the engine's editor (quitting does nothing)");
    app.add_option("--log-level", o.logLevel, "Lowest level logged: info, warning or error (default info)")
        ->check(CLI::IsMember({"info", "warning", "error"}, CLI::ignore_case));
    app.add_option("--log-file", o.logFile, "Write the log to this file instead of stderr");
    app.add_option("--profile", o.profile,
                   "Device profile: a file, or a name in assets/profiles/ (default phone: 1080 x 2400 portrait)");
    app.add_option("--persistent-data", o.persistentData,
                   "The app's persistent data folder (default $XDG_DATA_HOME/ and the data folder name of "
                   "the app's settings)");
    app.add_option("--seed", o.seed,
                   "Seed of the engine's random source, which every component draws from (default 1)");
    app.add_flag("--open-urls", o.openUrls,
                 "Hand opened addresses and shared files to the desktop's opener (xdg-open); addresses are always printed to stdout");
    app.add_option("--trace", o.trace, "Write a JSON Lines trace of the run to this file, - for stdout (see "
                                       "docs/trace-format.md)");
    // One value per occurrence keeps the option from swallowing the arguments after it, and
    // TakeAll gathers the occurrences in a list instead of refusing the second one.
    app.add_option("--watch", o.watch,
                   "With --trace: write a value of an object whenever it changes, PATH[:what], what being pose "
                   "(the default), rect, animator or material; repeatable")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--record", o.record,
                 "Record what the AR engine observes, from its start to the end of the run, into "
                 "TrekoraRecordings/ of the persistent data folder (playable with --session)");
    app.add_flag("--install-datasets", o.installDatasets,
                 "Copy the sample area datasets (assets/datasets) into the area-target storage root, then run "
                 "(see docs/area-dataset-format.md)");
    app.add_option("--screenshot", o.screenshots,
                   "Write the frame at game time T (seconds) to a PNG file, T=FILE; repeatable")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(CLI::Validator(
            [](std::string& text) {
                // Parsed only for the error text; the request is thrown away and RunApp parses the
                // same string again. A malformed value thus ends as a bad argument before an
                // engine exists.
                ScreenshotRequest r;
                return ParseScreenshot(text, r);
            },
            "T=FILE"));
    app.add_option("--frames-out", o.framesOut, "Write a PNG of every N-th frame (see --every) into this folder");
    // The lower bound of 1 also protects the frame selection in Capture, which takes a remainder
    // by this number.
    app.add_option("--every", o.every, "With --frames-out: a PNG every N frames (default 1)")
        ->check(CLI::Range(1, 1 << 30));
    app.add_flag("--window", o.window,
                 "Show the app in a window (SDL2), paced to the wall clock; mouse, touch and keys are its input, "
                 "escape is the back key");
    auto* video = app.add_option("--video", o.video,
                                 "Track live on the frames of this video file, seen through the camera of "
                                 "--calibration");
    auto* camera = app.add_option("--camera", o.camera,
                                  "Track live on the pictures of this V4L2 camera (a device such as /dev/video0), "
                                  "in real time, with the intrinsics of --calibration");
    auto* calibration = app.add_option("--calibration", o.calibration,
                                       "The camera calibration of --video or --camera: a JSON file of its "
                                       "intrinsics (see docs/camera-calibration.md)");
    auto* targets = app.add_option("--targets", o.targets,
                                   "The image-target database of a live run (default: assets/targets/"
                                   "mission.targets; see docs/target-database-format.md)");
    // Each source demands the calibration. The reverse rule, that a calibration needs one source
    // or the other, is an either-or that needs() does not express, so it is checked by hand after
    // parsing.
    video->needs(calibration);
    camera->needs(calibration);
    video->excludes(camera);

    // An ordinary flag read after parsing, so a bad argument next to --version still ends with the
    // bad-arguments code and prints no version.
    bool version = false;
    app.add_flag("--version", version, "Print the app, Zelto and Trekora versions and exit");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 raises a request for help as a ParseError too, with code 0. Its exit() writes the
        // text into these streams, and the library's own nonzero codes are all folded into
        // EXIT_BAD_ARGUMENTS.
        std::ostringstream out, err;
        const int code = app.exit(e, out, err);
        result.out = out.str();
        result.err = err.str();
        result.exitCode = code == 0 ? EXIT_OK : EXIT_BAD_ARGUMENTS;
        return result;
    }
    if (!o.calibration.empty() && o.video.empty() && o.camera.empty()) {
        result.err = "--calibration requires --video or --camera\n";
        result.exitCode = EXIT_BAD_ARGUMENTS;
        return result;
    }
    // The count tells whether the option was given, so --targets with an empty value is refused as
    // well; a test of the string would let it pass.
    if (targets->count() > 0 && o.video.empty() && o.camera.empty()) {
        result.err = "--targets requires --video or --camera\n";
        result.exitCode = EXIT_BAD_ARGUMENTS;
        return result;
    }
    if (version) {
        // After parsing, so that --assets counts wherever it stands.
        result.out = VersionText(AssetsFolderOf(o)) + "\n";
        result.exitCode = EXIT_OK;
        return result;
    }
    result.options = o;
    return result;
}

// The steps build on each other: the services come first because later steps fetch the input and
// the scenes from the engine. The first failure returns at once and leaves the engine partly set
// up, so a caller should drop it and not run it.
int StartUp(zelto::Engine& engine, const AppOptions& o) {
    const std::filesystem::path assets = AssetsFolderOf(o);
    // With an error code, a path that cannot be examined counts as no folder and does not throw.
    std::error_code ec;
    if (!std::filesystem::is_directory(assets, ec))
        return Fail(EXIT_BAD_DATA, assets.string() + ": the assets folder does not exist");

    zelto::ServiceOptions services;
    services.assetsRoot = assets;
    services.profile = ProfileFile(o.profile, assets);
    services.editor = o.editor;
    services.appDataFolder = o.persistentData;
    services.printUrls = true;
    services.desktopOpener = o.openUrls;
    services.seed = o.seed;
    try {
        zelto::InstallServices(engine, services);
    } catch (const zelto::LoadError& e) {
        return Fail(EXIT_BAD_DATA, e.what());
    }

    // A negative result means failure. Nothing is copied without the flag, since the left side is
    // tested first.
    if (o.installDatasets && DirectoryScanner::InstallDatasets(engine, assets / "datasets") < 0)
        return Fail(EXIT_BAD_DATA, "the sample area datasets could not be installed (see the log)");

    // The recording play mode with the session of --session, or the bundled demo.
    trekora::InstallOptions ar;
    ar.session = o.session;
    if (auto error = trekora::Install(engine, ar)) return Fail(EXIT_BAD_DATA, *error);

    if (o.record) {
        // Kept across scene loads, so one recording spans the whole run.
        zelto::SceneObject* holder = engine.CreateSceneObject("Session Recorder (--record)");
        engine.KeepAcrossLoads(holder);
        // The listener below holds a Ref, not this raw pointer, and tests it each time, so a
        // recorder that is gone is skipped. A start event that arrives while a recording is
        // running leaves that recording alone.
        auto* recorder = holder->Attach<trekora::SessionRecorder>();
        zelto::Ref<trekora::SessionRecorder> ref(recorder);
        trekora::ArEngine::Of(engine).OnStarted.Subscribe([ref] {
            if (auto* r = ref.get(); r && !r->recording()) r->StartRecording();
        });
        // A recording that fails to start is only logged as an error; the run goes on without it.
        recorder->OnRecordingStarted.AddListener([](int status) {
            if (status != static_cast<int>(trekora::RecordingStatus::RUNNING))
                zelto::Log::Error("--record: the recording did not start (status " + std::to_string(status) + ")");
        });
    }

    // A script that cannot be loaded stops the start-up, so a run does not go ahead without the
    // input it was asked to replay.
    if (!o.input.empty()) {
        try {
            engine.Get<zelto::Input>()->SetSource(zelto::InputScript::Load(o.input));
        } catch (const zelto::LoadError& e) {
            return Fail(EXIT_BAD_DATA, e.what());
        }
    }

    // Comes after the AR layer's installation because live tracking takes over the session player
    // set up there. Parsing has already made sure that at most one of the two sources is given.
    if (!o.video.empty() || !o.camera.empty()) {
        trekora::LiveOptions live;
        live.video = o.video;
        live.camera = o.camera;
        live.calibration = o.calibration;
        live.waitForFrames = !o.realtime;  // the simulated clock sees the same frames on any machine
        if (auto error = trekora::StartLive(engine, live)) return Fail(EXIT_BAD_DATA, *error);
        // What the trackers see plays through the session player, in place of the session's timeline.
        trekora::LiveFeed& feed = trekora::StartLiveTracking(engine, {});
        // The bundled database is used only when --targets is absent, and a database that fails to
        // load ends the start-up even though the video or camera itself opened.
        const std::filesystem::path database =
            o.targets.empty() ? assets / "targets" / "mission.targets" : std::filesystem::path(o.targets);
        if (auto error = trekora::AddImageTargets(engine, feed, database)) return Fail(EXIT_BAD_DATA, *error);
    }

    // Has to follow the live setup: the trace looks for a live source once, as it starts, and adds
    // no live entries if there is none. It also precedes the first scene load. Its errors concern
    // --watch and --trace, hence the bad-arguments code.
    if (auto error = StartRunTrace(engine, o)) return Fail(EXIT_BAD_ARGUMENTS, *error);

    // The first scene, loaded before the first frame.
    zelto::SceneManager& scenes = *engine.Get<zelto::SceneManager>();
    // Which scene shows is the first thing to know about a run seen from outside.
    scenes.sceneLoaded.Subscribe(
        [](zelto::Scene& scene) { zelto::Log::Info("Scene \"" + scene.name() + "\" active"); });
    // Kept to detect a failed load further down: if LoadScene leaves this same scene active, the
    // new one did not come up.
    const zelto::Scene* before = &engine.activeScene();
    // Only the extension decides, and it is case-sensitive: "Test.json" is loaded as a file,
    // "Test" is looked up in the build list. A scene file need not be on that list.
    if (std::filesystem::path(o.scene).extension() == ".json") {
        if (!scenes.LoadSceneFile(o.scene)) return Fail(EXIT_BAD_DATA, scenes.lastError());
    } else {
        std::string name = o.scene;
        if (name.empty()) {
            // An empty list has three causes, told apart in this order: the list was read and
            // found bad, its file is not there, or it is valid but names no scenes.
            if (scenes.buildSceneCount() == 0) {
                if (!scenes.buildListError().empty()) return Fail(EXIT_BAD_DATA, scenes.buildListError());
                const std::string file = scenes.buildListFile().string();
                if (zelto::NothingAt(scenes.buildListFile()))
                    return Fail(EXIT_BAD_DATA, file + ": cannot read the build list: no such file");
                return Fail(EXIT_BAD_DATA, file + ": the build list has no scenes");
            }
            // The list cannot be empty here, since a count of zero has returned above.
            name = scenes.buildList().front().name;
        }
        const int index = scenes.BuildIndexByName(name);
        // An unknown name is the user's mistake, not a bad file, so it gets the bad-arguments code
        // and a message that lists the names that would work.
        if (index < 0) {
            std::string names;
            for (const auto& entry : scenes.buildList()) names += (names.empty() ? "" : ", ") + entry.name;
            return Fail(EXIT_BAD_ARGUMENTS, "unknown scene '" + name + "'; the build list has: " + names);
        }
        scenes.LoadScene(index);
        if (&engine.activeScene() == before) return Fail(EXIT_BAD_DATA, scenes.lastError());
    }
    return EXIT_OK;
}

std::string RunSummary(zelto::Engine& engine, double wallSeconds) {
    const zelto::Time& time = engine.time();
    // A quit takes precedence: if the app asked to quit on the very frame that reached the length,
    // the line still reports the quit.
    const std::string cause = engine.quitRequested()
                                  ? "the app quit (exit code " + std::to_string(engine.exitCode()) + ")"
                                  : std::string("length reached");
    return fmt::format("Run ended after {} frames, {:.3f} s simulated, {:.3f} s wall, in scene \"{}\": {}",
                       time.frameCount(), time.realTime(), wallSeconds, engine.activeScene().name(), cause);
}

int RunApp(int argc, char** argv) {
    ParsedCommandLine parsed = ParseCommandLine(argc, argv);
    std::cout << parsed.out;
    std::cerr << parsed.err;
    // Help, version and bad arguments all leave here, before a log or an engine has been made.
    if (!parsed.options) return parsed.exitCode;
    const AppOptions& o = *parsed.options;

    // Declared before the engine so that it is destroyed after it: messages logged while the
    // engine shuts down still reach the sink.
    SinkGuard guard;
    if (!o.logFile.empty()) {
        auto file = std::make_shared<zelto::FileSink>(o.logFile);
        if (!file->ok()) return Fail(EXIT_BAD_ARGUMENTS, "cannot open the log file '" + o.logFile + "'");
        guard.sink = file;
    } else {
        guard.sink = std::make_shared<zelto::ConsoleSink>();
    }
    // Set before the sink is added, so that no message below the chosen level slips through in
    // between.
    guard.sink->SetMinLevel(LevelOf(o.logLevel));
    zelto::Log::AddSink(guard.sink);

    // Taken before the engine is built, so the wall time in the summary includes loading as well
    // as the frames.
    const auto wallStart = std::chrono::steady_clock::now();
    zelto::Engine engine;
    // In place before StartUp, so that a start-up which fails after the trace has begun still
    // closes it.
    TraceGuard trace{engine};
    engine.time().SetWallClockStartToHost();
    if (int code = StartUp(engine, o); code != EXIT_OK) return code;

    zelto::RunOptions run;
    run.fps = o.fps;
    run.realtime = o.realtime;
    // --frames 0 counts as given and sets a limit of zero frames. Only the default of -1 falls
    // back to the seconds.
    if (o.frames >= 0)
        run.maxFrames = o.frames;
    else
        run.maxSeconds = o.seconds;
    // Declared after the engine because its implementation keeps a reference to it, and so must be
    // destroyed first.
    std::unique_ptr<Capture> capture;
    CaptureOptions shots;
    for (const auto& text : o.screenshots) {
        ScreenshotRequest r;
        ParseScreenshot(text, r);  // checked while parsing
        shots.screenshots.push_back(r);
    }
    shots.framesOut = o.framesOut;
    shots.every = o.every;
    // A run that wants neither images nor a window skips this entirely and needs no GL context.
    if (shots.any() || o.window) {
        std::string error;
        capture = Capture::Start(engine, shots, o.window, error);
        if (!capture) return Fail(EXIT_INTERNAL, error);
        // A window is watched by a person: its frames follow the clock on the wall.
        if (o.window) run.realtime = true;
    }
    const int code = zelto::RunHeadless(engine, run);
    // The run's end ends the recording --record started, whole.
    std::vector<trekora::SessionRecorder*> recorders;
    // The recorder's object was kept across scene loads, so it is looked for in the persistent
    // scene. Other recorders found there are stopped as well if they are still recording.
    engine.persistentScene().FindAll(recorders, true);
    for (auto* recorder : recorders)
        if (recorder->recording()) recorder->StopRecording();
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
    // Printed before the image checks, so a run that fails on an image still reports how far it
    // got.
    std::cerr << RunSummary(engine, wall.count()) << std::endl;
    // An image that could not be written fails the run, though the run itself went on.
    if (capture && !capture->writeError().empty()) return Fail(EXIT_BAD_ARGUMENTS, capture->writeError());
    // A screenshot asked for and never taken is a failure, not a quiet success.
    if (capture && !capture->Missed().empty()) return Fail(EXIT_BAD_ARGUMENTS, capture->Missed());
    // Reached only if no image failed or was missed; either of those replaces whatever code the
    // run itself returned.
    return code;
}

}  // namespace korvamo
