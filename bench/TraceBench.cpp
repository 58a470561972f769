// The run trace's cost: BM_FrameUpdate's frame (10000 components stepping)
// over the shipped main menu, whose texts do not change, with the trace on:
// at most 1.05 times the same frame with it off, both engines stepped in the
// same run. With no components (argument 0) it is the bare menu's frame, for
// the trace's own cost (trace_us), which has no limit. Each reports the
// allocations per frame with the trace off (none) and on. The figures are
// those of Figures.h; trace_us is us - baseline_us.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "Figures.h"
#include "zelto/Application.h"
#include "zelto/Engine.h"
#include "zelto/SceneManager.h"
#include "zelto/Trace.h"

namespace {

using namespace benchsupport;

constexpr float kDt = 1.0f / 60.0f;
int gSink = 0;

// The main menu, settled: its first frames (starts, layout, the first text
// scan) are behind it. A traced engine writes to /dev/null.
class Ticker : public zelto::SwitchableComponent {
public:
    void OnUpdate() override { ++gSink; }
};

bool OpenMenu(zelto::Engine& engine, bool traced, int64_t tickers) {
    zelto::InstallServices(engine, zelto::ServiceOptions{});
    if (traced) engine.Set(std::make_shared<zelto::Trace>(engine, ::open("/dev/null", O_WRONLY | O_CLOEXEC), true));
    auto& scenes = zelto::SceneManager::Of(engine);
    if (scenes.BuildIndexByName("MainMenu") < 0) return false;
    scenes.LoadScene("MainMenu");
    auto* holder = engine.CreateSceneObject("Holder");
    for (int64_t i = 0; i < tickers; ++i) holder->Attach<Ticker>();
    for (int i = 0; i < 300; ++i) engine.Step(kDt);
    return engine.activeScene().name() == "MainMenu";
}

double AllocationsPerStep(zelto::Engine& engine, int frames) {
    const uint64_t before = AllocationCount().load();
    for (int i = 0; i < frames; ++i) engine.Step(kDt);
    return double(AllocationCount().load() - before) / frames;
}

void BM_FrameUpdateTraced(benchmark::State& state) {
    zelto::Engine traced, plain;
    if (!OpenMenu(traced, true, state.range(0)) || !OpenMenu(plain, false, state.range(0))) {
        state.SkipWithError("the build list has no main menu");
        return;
    }
    state.counters["allocs_per_frame"] = AllocationsPerStep(plain, 1000);
    state.counters["allocs_per_frame_traced"] = AllocationsPerStep(traced, 1000);
    const auto start = Clock::now();
    for (auto _ : state) traced.Step(kDt);
    const double us = Micros(Clock::now() - start) / double(state.iterations());
    const Paired paired = MeasurePaired(state.iterations(), Timed([&] { traced.Step(kDt); }),
                                        Timed([&] { plain.Step(kDt); }));
    if (state.range(0) > 0)
        ReportRatioLimit(state, us, paired, 1.05);
    else
        ReportRatio(state, us, paired);
    state.counters["trace_us"] = paired.us - paired.baselineUs;
    zelto::Trace::Stop(traced);
    benchmark::DoNotOptimize(gSink);
}
BENCHMARK(BM_FrameUpdateTraced)->Arg(10000)->Arg(0);

}  // namespace
