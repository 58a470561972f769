#pragma once
// The run trace: one JSON object per line (docs/trace-format.md), each with
// the frame number and game time, written as the run goes. One per engine, a
// service that exists only while tracing is on, so code that feeds it asks
// Trace::Find(engine) and does nothing (no formatting, no allocation) on null.
//
//   zelto::TraceRun run{"1.0.0", "Splash", 60.0, std::nullopt};
//   zelto::Trace::Start(engine, "trace.jsonl", run);   // "-" for stdout
//   ... frames ...                                     // the end-of-frame hook writes
//   zelto::Trace::Stop(engine);                        // flushes and closes
//
// What the engine's own events give (scenes, opened addresses, pause, quit,
// log lines) the trace subscribes to itself; the texts of enabled canvases
// and the watched values are scanned at the end of every frame. Other layers
// write their own kinds through Write. Entries go to a buffer and the buffer
// to the file in one write at the end of every frame, so a run killed at any
// point leaves whole lines of whole frames.
//
// The log is the process's: while an engine traces, every log line of the
// process is written to its trace, stamped with that engine's frame.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zelto/Engine.h"
#include "zelto/Math.h"

namespace zelto {

class LogSink;

// What the first entry says about the run.
struct TraceRun {
    std::string version;
    std::string scene;
    double fps = 60;
    std::optional<int64_t> seed;  // written only when the run has one
};

// A value the trace writes whenever it changes: "Path/To/Object:what".
struct TraceWatch {
    enum class What { Pose, Rect, Animator, Material };
    std::string path;
    What what = What::Pose;
    // "Cube", "Cube:pose", "Canvas/Panel:rect", "Drone:animator", "Chair:material";
    // nullopt (and `error`) for an unknown kind.
    static std::optional<TraceWatch> Parse(std::string_view option, std::string& error);
};

class Trace {
public:
    using Fields = nlohmann::ordered_json;

    // Null while tracing is off.
    static Trace* Find(Engine& engine) { return engine.Get<Trace>(); }
    // Opens `file` ("-": stdout) and writes the run entry; null (and `error`) when the file cannot be opened.
    static Trace* Start(Engine& engine, const std::filesystem::path& file, const TraceRun& run, std::string& error);
    // Writes what is buffered and ends tracing.
    static void Stop(Engine& engine);

    // For tests: a trace into a file descriptor the caller keeps.
    Trace(Engine& engine, int fd, bool ownsFd);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // One entry of `kind`: frame, time and kind, then the fields in their order.
    void Write(std::string_view kind, const Fields& fields = Fields::object());
    void AddWatch(TraceWatch watch);
    // Work for the end of every frame, before the flush: other layers poll their own state with it.
    void AddFrameScan(std::function<void(Trace&)> scan) { mScans.push_back(std::move(scan)); }

    // The end-of-frame work: the text scan, the watches, the quit check, then the flush.
    void EndFrame();
    void Flush();

    // One line as Write makes it, without the newline (for tests of the format).
    static std::string Line(int64_t frame, double time, std::string_view kind, const Fields& fields);

private:
    void Subscribe();
    void Detach();
    void ScanTexts();
    void ScanWatches();
    void Append(const std::string& line);

    Engine* mEngine;
    int mFd;
    bool mOwnsFd;
    std::mutex mMutex;  // log lines may come from worker threads
    std::string mBuffer;
    Engine::HookId mHook = 0;
    uint64_t mSceneListener = 0, mUrlListener = 0, mPauseListener = 0;
    std::shared_ptr<LogSink> mLogSink;
    bool mQuitWritten = false;

    struct ShownText {
        std::string text;
        Color color;
        std::string path;
        uint64_t seen = 0;   // the scan that last found it
        uint64_t order = 0;  // when it was first shown
    };
    std::unordered_map<uint64_t, ShownText> mTexts;  // by the text graphic's handle
    std::vector<ShownText*> mChanged;                // this scan's, in drawing order (map nodes do not move)
    std::vector<uint64_t> mHidden;
    uint64_t mScan = 0;
    uint64_t mNextOrder = 0;

    struct Watched {
        TraceWatch watch;
        std::string last;  // the value last written, as JSON
        bool found = false;
    };
    std::vector<Watched> mWatches;
    std::vector<std::function<void(Trace&)>> mScans;
};

}  // namespace zelto
