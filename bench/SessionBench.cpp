// Recorded-session costs: applying one frame of a session with many
// observers (poses every frame, a status change now and then; at most
// 20 µs), against the same frame with the player paused, and loading a long
// recording from its file (at most 200 ms), against parsing its text with
// the general JSON library. The figures are those of Figures.h.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <sstream>

#include "Figures.h"
#include "trekora/ArCameraBehaviour.h"
#include "trekora/ArEngine.h"
#include "trekora/ObserverEventHandler.h"
#include "trekora/Session.h"
#include "trekora/TargetObservers.h"
#include "zelto/Engine.h"

namespace {

using namespace benchsupport;

constexpr double FPS = 60.0;

// A session built in memory: `targets` image targets observed every frame.
std::shared_ptr<const trekora::Session> MakeSession(int targets, int frames) {
    using namespace trekora;
    auto s = std::make_shared<Session>();
    s->loop = true;
    for (int i = 0; i < targets; ++i) {
        SessionTarget t;
        t.name = "T" + std::to_string(i);
        s->targets.push_back(t);
    }
    for (int f = 0; f < frames; ++f) {
        SessionEntry e;
        e.time = f / FPS;
        e.firstOp = static_cast<uint32_t>(s->ops.size());
        for (int i = 0; i < targets; ++i) {
            SessionOp op;
            op.index = static_cast<uint32_t>(i + 1);
            op.hasPose = true;
            float a = float(f) * 0.01f + float(i);
            op.pose.position = {std::sin(a), 0.1f * float(i), 0.5f + 0.1f * std::cos(a)};
            op.pose.rotation = zelto::Quaternion::Euler(0, a, 0);
            // Each target is found at the start and changes status every five seconds.
            if (f % 300 == 0) {
                op.hasStatus = op.hasInfo = true;
                op.status = (f / 300 + i) % 2 ? Status::EXTENDED_TRACKED : Status::TRACKED;
                op.info = StatusInfo::NORMAL;
            }
            s->ops.push_back(op);
        }
        e.opCount = static_cast<uint32_t>(targets);
        s->entries.push_back(e);
    }
    s->duration = s->entries.back().time;
    return s;
}

void BM_SessionApply(benchmark::State& state) {
    const int targets = static_cast<int>(state.range(0));
    zelto::Engine engine;
    auto& ar = trekora::ArEngine::Of(engine);
    ar.UseSession(MakeSession(targets, 3600));
    engine.CreateSceneObject("ARCamera")->Attach<trekora::ArCameraBehaviour>();
    for (int i = 0; i < targets; ++i) {
        auto* go = engine.CreateSceneObject("T" + std::to_string(i));
        go->Attach<trekora::ImageTargetBehaviour>()->TargetName = "T" + std::to_string(i);
        go->Attach<trekora::ObserverEventHandler>();
    }
    // Two frames to start, then past the first status changes.
    for (int i = 0; i < 4; ++i) engine.Step(float(1.0 / FPS));
    if (!ar.IsRunning()) state.SkipWithError("the AR engine did not start");
    AllocationsPerFrame allocs;
    const auto start = Clock::now();
    for (auto _ : state) engine.Step(float(1.0 / FPS));
    const double us = Micros(Clock::now() - start) / double(state.iterations());
    allocs.Report(state);
    // The baseline: the same objects and components, with the player paused.
    auto step = [&](bool paused) {
        return [&, paused](int64_t n) {
            paused ? ar.player().Pause() : ar.player().Resume();
            const auto start = Clock::now();
            for (int64_t i = 0; i < n; ++i) engine.Step(float(1.0 / FPS));
            return Clock::now() - start;
        };
    };
    ReportRatio(state, us, MeasurePaired(state.iterations(), step(false), step(true)));
    ReportBudget(state, us, 20.0);
}
BENCHMARK(BM_SessionApply)->Arg(50)->Unit(benchmark::kMicrosecond);

// A frame of an engine without AR content, for its absolute figure.
void BM_SessionApplyBaseline(benchmark::State& state) {
    zelto::Engine engine;
    for (int i = 0; i < 4; ++i) engine.Step(float(1.0 / FPS));
    for (auto _ : state) engine.Step(float(1.0 / FPS));
}
BENCHMARK(BM_SessionApplyBaseline)->Unit(benchmark::kMicrosecond);

// A recording as the recorder writes it: every frame the device, the camera
// and each observer's pose; status changes every few seconds.
std::string MakeSessionText(int targets, int frames) {
    std::string text = R"({"header": {"format": "trekora-session", "version": 1, "targets": [)";
    for (int i = 0; i < targets; ++i)
        text += (i ? ", " : "") + std::string(R"({"name": "Target)") + std::to_string(i) +
                R"(", "kind": "image", "width": 0.25, "height": 0.17})";
    text += "]},\n\"timeline\": [\n";
    char buf[160];
    auto pose = [&](double a, double b) {
        std::snprintf(buf, sizeof buf, "[%.4f, %.4f, %.4f, 0, %.5f, 0, %.5f]", std::sin(a) * 0.3, b, 0.5 + 0.1 * std::cos(a),
                      std::sin(a / 2), std::cos(a / 2));
        return std::string(buf);
    };
    for (int f = 0; f < frames; ++f) {
        double t = f / FPS;
        std::snprintf(buf, sizeof buf, "%.4f", t);
        text += (f ? ",\n" : "") + std::string(R"({"t": )") + buf;
        text += R"(, "device": {"pose": )" + pose(t * 0.1, 1.4) + "}";
        text += R"(, "camera": )" + pose(t * 0.1, 1.4);
        text += R"(, "observers": {)";
        for (int i = 0; i < targets; ++i) {
            text += (i ? ", " : "") + std::string(R"("Target)") + std::to_string(i) + R"(": {)";
            if (f % 300 == i) text += (f / 300) % 2 ? R"("status": "NO_POSE", "info": "NOT_OBSERVED", )"
                                                     : R"("status": "TRACKED", "info": "NORMAL", )";
            text += R"("pose": )" + pose(t + i, 0.05 * i) + "}";
        }
        text += "}}";
    }
    text += "\n]}\n";
    return text;
}

void BM_SessionLoad(benchmark::State& state) {
    const int frames = static_cast<int>(10 * 60 * FPS);  // ten minutes
    const auto file = std::filesystem::temp_directory_path() / "korvamo-bench-session.json";
    {
        std::ofstream out(file, std::ios::binary);
        out << MakeSessionText(10, frames);
    }
    const auto bytes = std::filesystem::file_size(file);
    Stopwatch load;
    for (auto _ : state) {
        load.Start();
        auto session = trekora::Session::Load(file);
        load.Stop();
        benchmark::DoNotOptimize(session);
        if (session->entries.size() != size_t(frames)) state.SkipWithError("wrong entry count");
    }
    // The baseline: the same file read and parsed into a general JSON document.
    const Paired paired =
        MeasurePaired(state.iterations(), Timed([&] { benchmark::DoNotOptimize(trekora::Session::Load(file)); }),
                      Timed([&] { ReadAndParseJson(file); }));
    ReportRatio(state, load.MeanMicros(state), paired);
    ReportBudget(state, load.MeanMicros(state), 200000.0);
    state.counters["MB"] = double(bytes) / 1e6;
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
    std::filesystem::remove(file);
}
BENCHMARK(BM_SessionLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
