#include "App.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/Runner.h"

namespace korvamo {

int RunApp(int argc, char** argv) {
    CLI::App app{"Korvamo AR: the maker Korvamo's augmented-reality app"};
    double seconds = 3.0;
    double fps = 60.0;
    bool realtime = false;
    app.add_option("--seconds", seconds, "Run length in seconds of simulated time");
    app.add_option("--fps", fps, "Fixed frame rate of the simulated clock");
    app.add_flag("--realtime", realtime, "Pace frames to the wall clock");
    app.set_version_flag("--version", "korvamo-ar 0.1.0");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    auto console = std::make_shared<zelto::ConsoleSink>();
    zelto::Log::AddSink(console);
    zelto::Engine engine;
    engine.time().SetWallClockStartToHost();
    zelto::RunOptions options;
    options.fps = fps;
    options.maxSeconds = seconds;
    options.realtime = realtime;
    int code = zelto::RunHeadless(engine, options);
    zelto::Log::RemoveSink(console);
    return code;
}

}  // namespace korvamo
