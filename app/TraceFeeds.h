#pragma once
// What the AR layer tells the run trace: the engine's start-up events, and
// each observer's status as it changes (the device's own as the device pose).

namespace zelto {
class Engine;
class Trace;
}  // namespace zelto

namespace korvamo {

// Subscribes the trace to the engine's AR layer; call after the AR layer is installed.
void FeedArEvents(zelto::Engine& engine, zelto::Trace& trace);

}  // namespace korvamo
