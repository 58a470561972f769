/*
 * Adds AR and live-video events to a run's trace and starts that trace from the command line's
 * options. StartRunTrace checks the watches, opens the trace and then calls the two feeds. Engine
 * events are written as they happen, while observer statuses, frame counts and seen targets are
 * compared once a frame with the values last written, so only changes appear. Those remembered
 * values live in shared state owned by the scan callbacks. A live source has to exist before the
 * trace starts, or its entries are left out.
 */
#include "TraceFeeds.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "App.h"
#include "trekora/ArEngine.h"
#include "trekora/Observer.h"
#include "trekora/live/LiveFeed.h"
#include "trekora/live/LiveSource.h"
#include "zelto/Application.h"
#include "zelto/SceneManager.h"
#include "zelto/Trace.h"

namespace korvamo {

void FeedArEvents(zelto::Engine& engine, zelto::Trace& trace) {
    trekora::ArEngine& ar = trekora::ArEngine::Of(engine);
    // The listeners compare this pointer with the engine's current trace before they write through
    // it, so once that trace has ended they do nothing.
    zelto::Trace* t = &trace;
    // The trace goes before the engine's services do, so it leaves these
    // listeners only when the engine itself goes; they check it is still on.
    ar.OnInitialized.Subscribe([&engine, t](trekora::InitError error) {
        if (zelto::Trace::Find(engine) == t)
            t->Write("ar_initialized", {{"error", trekora::ToString(error)}, {"ok", error == trekora::InitError::NONE}});
    });
    ar.OnStarted.Subscribe([&engine, t] {
        if (zelto::Trace::Find(engine) == t) t->Write("ar_started");
    });
    ar.OnStopped.Subscribe([&engine, t] {
        if (zelto::Trace::Find(engine) == t) t->Write("ar_stopped");
    });
    // Statuses are polled at the end of the frame: observers come and go with
    // scenes, and one look a frame needs no listener on each.
    auto last = std::make_shared<std::unordered_map<uint64_t, trekora::TargetStatus>>();
    trace.AddFrameScan([&ar, last](zelto::Trace& out) {
        for (const auto& ref : ar.observers()) {
            trekora::Observer* o = ref.get();
            if (!o) continue;
            const auto h = o->handle();
            // Packs the handle into one number, generation in the upper half and index in the
            // lower: generation 2 with index 5 gives 8589934597. The same index under another
            // generation is thus a separate observer with its own history.
            const uint64_t key = (uint64_t(h.generation) << 32) | h.index;
            const trekora::TargetStatus status = o->targetStatus();
            // A newly met observer is entered as not observed. If that is its status, the
            // comparison below writes nothing; any other status is written on the first look.
            auto [it, added] = last->try_emplace(key, trekora::TargetStatus::NotObserved());
            if (it->second == status) continue;
            it->second = status;
            // The device pose gets its own event name and carries no target name or observer kind.
            const bool device = o->kind() == trekora::ObserverKind::DevicePose;
            zelto::Trace::Fields fields{{"status", trekora::ToString(status.Status)},
                                        {"statusInfo", trekora::ToString(status.StatusInfo)}};
            if (!device) {
                fields["name"] = o->TargetName;
                fields["observer"] = trekora::ToString(o->kind());
            }
            out.Write(device ? "device_pose_status" : "target_status", fields);
        }
    });
}

void FeedLiveSource(zelto::Engine& engine, zelto::Trace& trace) {
    trekora::LiveSource* live = trekora::LiveSource::Find(engine);
    // A run without a video or camera stops here, and no scans are added for it.
    if (!live) return;
    const zelto::VideoClipFacts& clip = live->frames().facts();
    trace.Write("live_source", {{"video", clip.path},
                                {"width", clip.width},
                                {"height", clip.height},
                                {"frameRate", clip.frameRate},
                                {"frames", clip.frames}});
    // Written when frames were dropped since the last entry, and once when the clip ends.
    struct Seen {
        int64_t dropped = 0;
        bool ended = false;
    };
    // Shared so that copies of the callback would all work on the same counts, and so that they
    // outlive this function.
    auto seen = std::make_shared<Seen>();
    trace.AddFrameScan([&engine, seen](zelto::Trace& out) {
        const trekora::LiveSource* source = trekora::LiveSource::Find(engine);
        if (!source) return;
        const trekora::VideoFrameSource& frames = source->frames();
        const bool ended = frames.ended();
        // If the dropped count goes from 0 to 3, one entry is written with the value 3. While it
        // stays at 3 and the clip runs on, nothing more is written.
        if (frames.dropped() == seen->dropped && ended == seen->ended) return;
        seen->dropped = frames.dropped();
        zelto::Trace::Fields fields{{"taken", frames.taken()}, {"dropped", frames.dropped()}};
        // The frame index is added only when the source has a current frame.
        if (const trekora::LiveFrame* f = source->frame()) fields["index"] = f->index;
        // The error text goes only into the entry that reports the end. If frames were dropped in
        // the same step, that single entry carries the new count too.
        if (ended && !seen->ended) {
            const std::string error = frames.error();
            if (!error.empty()) fields["error"] = error;
        }
        out.Write(ended && !seen->ended ? "live_ended" : "live_frames", fields);
        seen->ended = ended;
    });
    // What the trackers see, whenever that changes.
    auto changes = std::make_shared<int64_t>(0);
    trace.AddFrameScan([&engine, changes](zelto::Trace& out) {
        const trekora::LiveFeed* feed = trekora::LiveFeed::Find(engine);
        // Compares a change counter and not the lists themselves. It starts from 0, so nothing is
        // written until the feed reports its first change.
        if (!feed || feed->seenChanges() == *changes) return;
        *changes = feed->seenChanges();
        // Made an array explicitly: a default json value is null, and an empty set of targets
        // should be written as an empty list.
        nlohmann::json names = nlohmann::json::array();
        for (const std::string& name : feed->seen()) names.push_back(name);
        out.Write("live_seen", {{"seen", names}});
    });
}

// Returns the cause of a failure, or nothing when the trace runs or none was asked for. Watches
// without a trace are refused, since they would have nowhere to write.
std::optional<std::string> StartRunTrace(zelto::Engine& engine, const AppOptions& o) {
    if (o.trace.empty()) {
        if (!o.watch.empty()) return std::string("--watch needs --trace");
        return std::nullopt;
    }
    // All watches are parsed before the trace is started, so a mistyped one is reported without a
    // trace having begun.
    std::vector<zelto::TraceWatch> watches;
    for (const std::string& option : o.watch) {
        std::string error;
        auto watch = zelto::TraceWatch::Parse(option, error);
        if (!watch) return error;
        watches.push_back(*watch);
    }
    const zelto::SceneManager& scenes = zelto::SceneManager::Of(engine);
    zelto::TraceRun run;
    run.version = zelto::Application::Of(engine).version();
    // The first scene is not loaded yet at this point, so its name is worked out the way StartUp
    // will choose it. With an empty build list and no --scene the name stays empty.
    run.scene = o.scene.empty() && scenes.buildSceneCount() > 0 ? scenes.buildList().front().name : o.scene;
    run.fps = o.fps;
    run.seed = o.seed;
    std::string error;
    zelto::Trace* trace = zelto::Trace::Start(engine, o.trace, run, error);
    if (!trace) return error;
    for (auto& watch : watches) trace->AddWatch(std::move(watch));
    FeedArEvents(engine, *trace);
    FeedLiveSource(engine, *trace);
    return std::nullopt;
}

}  // namespace korvamo
