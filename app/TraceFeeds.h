#pragma once
// The run trace of the app (docs/trace-format.md): its start from the
// command line, and what the AR layer tells it: the engine's start-up events,
// and each observer's status as it changes (the device's own as the device pose).

#include <optional>
#include <string>

namespace zelto {
class Engine;
class Trace;
}  // namespace zelto

namespace korvamo {

struct AppOptions;

// Starts the trace --trace asks for, with the watches of --watch, fed by the
// AR layer; none without --trace. The cause when an option is bad or the
// file cannot be opened.
std::optional<std::string> StartRunTrace(zelto::Engine& engine, const AppOptions& options);

// Subscribes the trace to the engine's AR layer; call after the AR layer is installed.
void FeedArEvents(zelto::Engine& engine, zelto::Trace& trace);

// Writes what the live source is, then the frames it dropped and its end; nothing without one.
void FeedLiveSource(zelto::Engine& engine, zelto::Trace& trace);

}  // namespace korvamo
