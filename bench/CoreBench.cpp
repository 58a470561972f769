// Core frame costs, each against its floor measured in the same run: the
// per-frame step against a bare virtual loop (at most 1.5 times it), idle
// scenes against an empty engine (at most 1 µs a frame), and routine
// resumption against bare coroutines (at most 50 ns a routine). Each reports
// allocations per frame.

#include <benchmark/benchmark.h>

#include <coroutine>
#include <memory>
#include <vector>

#include "BareLoop.h"
#include "Figures.h"
#include "zelto/Engine.h"

namespace {

using namespace benchsupport;

int gSink = 0;

class Ticker : public zelto::SwitchableComponent {
public:
    void OnUpdate() override { ++gSink; }
};

class Inert : public zelto::SwitchableComponent {};

struct BareTicker : BareBase {
    void OnUpdate() override { ++gSink; }
};

// The floor of BM_FrameUpdate: the same calls with no engine around them.
struct BareTickers {
    explicit BareTickers(int64_t count) {
        for (int64_t i = 0; i < count; ++i) {
            owned.push_back(std::make_unique<BareTicker>());
            items.push_back(owned.back().get());
        }
    }
    void Run() {
        RunBareLoop(items.data(), items.size());
        benchmark::ClobberMemory();
    }
    std::vector<std::unique_ptr<BareBase>> owned;
    std::vector<BareBase*> items;
};

void BM_FrameUpdate(benchmark::State& state) {
    zelto::Engine engine;
    auto* holder = engine.CreateSceneObject("Holder");
    for (int i = 0; i < state.range(0); ++i) holder->Attach<Ticker>();
    BareTickers floor(state.range(0));
    engine.Step(1.0f / 60.0f);  // starts them
    AllocationsPerFrame allocs;
    const auto start = Clock::now();
    for (auto _ : state) engine.Step(1.0f / 60.0f);
    const double us = Micros(Clock::now() - start) / double(state.iterations());
    allocs.Report(state);
    const Paired paired = MeasurePaired(state.iterations(), Timed([&] { engine.Step(1.0f / 60.0f); }),
                                        Timed([&] { floor.Run(); }));
    ReportRatioLimit(state, us, paired, 1.5);
    benchmark::DoNotOptimize(gSink);
}
BENCHMARK(BM_FrameUpdate)->Arg(10000);

// The floor on its own, for its absolute figure.
void BM_BareVirtualLoop(benchmark::State& state) {
    BareTickers floor(state.range(0));
    for (auto _ : state) floor.Run();
    benchmark::DoNotOptimize(gSink);
}
BENCHMARK(BM_BareVirtualLoop)->Arg(10000);

void BM_FrameIdle(benchmark::State& state) {
    zelto::Engine engine;
    auto* holder = engine.CreateSceneObject("Holder");
    for (int i = 0; i < state.range(0); ++i) holder->Attach<Inert>();
    engine.Step(1.0f / 60.0f);
    AllocationsPerFrame allocs;
    const auto start = Clock::now();
    for (auto _ : state) engine.Step(1.0f / 60.0f);
    const double us = Micros(Clock::now() - start) / double(state.iterations());
    allocs.Report(state);
    // The baseline: a frame of an engine with no objects at all.
    zelto::Engine empty;
    empty.Step(1.0f / 60.0f);
    const Paired paired = MeasurePaired(state.iterations(), Timed([&] { engine.Step(1.0f / 60.0f); }),
                                        Timed([&] { empty.Step(1.0f / 60.0f); }));
    ReportRatio(state, us, paired);
    ReportBudget(state, us, 1.0);
}
BENCHMARK(BM_FrameIdle)->Arg(10000);

zelto::Routine Forever() {
    for (;;) {
        ++gSink;
        co_await zelto::NextFrame{};
    }
}

void BM_RoutineResume(benchmark::State& state) {
    const int64_t count = state.range(0);
    zelto::Engine engine;
    auto* holder = engine.CreateSceneObject("Holder");
    auto* owner = holder->Attach<Inert>();
    for (int64_t i = 0; i < count; ++i) owner->StartRoutine(Forever());
    engine.Step(1.0f / 60.0f);
    AllocationsPerFrame allocs;
    const auto start = Clock::now();
    for (auto _ : state) engine.Step(1.0f / 60.0f);
    const double us = Micros(Clock::now() - start) / double(state.iterations());
    allocs.Report(state);

    // The floor: as many bare coroutines, resumed in a plain loop.
    std::vector<BareCoroutine> bare;
    std::vector<std::coroutine_handle<>> handles;
    bare.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        bare.push_back(CountForever(&gSink));
        handles.push_back(bare.back().handle());
    }
    const Paired paired = MeasurePaired(state.iterations(), Timed([&] { engine.Step(1.0f / 60.0f); }), Timed([&] {
                                            ResumeAll(handles.data(), handles.size());
                                            benchmark::ClobberMemory();
                                        }));
    ReportRatio(state, us, paired);
    ReportBudget(state, us, 0.050 * double(count));  // 50 ns a routine
    state.counters["ns_per_routine"] = us * 1000.0 / double(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RoutineResume)->Arg(10000);

}  // namespace
