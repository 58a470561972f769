// Core frame costs: the per-frame step against a bare virtual loop, idle
// scenes, and routine resumption. Each reports allocations per frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "BareLoop.h"
#include "zelto/Engine.h"

namespace {

int gSink = 0;

class Ticker : public zelto::SwitchableComponent {
public:
    void OnUpdate() override { ++gSink; }
};

class Inert : public zelto::SwitchableComponent {};

using benchsupport::BareBase;
struct BareTicker : BareBase {
    void OnUpdate() override { ++gSink; }
};

void ReportAllocations(benchmark::State& state, uint64_t before) {
    uint64_t after = benchsupport::AllocationCount().load();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(after - before) / double(state.iterations()));
}

void BM_FrameUpdate(benchmark::State& state) {
    zelto::Engine engine;
    auto* holder = zelto::SceneObject::Create("Holder");
    for (int i = 0; i < state.range(0); ++i) holder->Attach<Ticker>();
    engine.Step(1.0f / 60.0f);  // starts them
    uint64_t before = benchsupport::AllocationCount().load();
    for (auto _ : state) engine.Step(1.0f / 60.0f);
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(gSink);
}
BENCHMARK(BM_FrameUpdate)->Arg(10000);

void BM_BareVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<BareBase>> owned;
    std::vector<BareBase*> items;
    for (int i = 0; i < state.range(0); ++i) {
        owned.push_back(std::make_unique<BareTicker>());
        items.push_back(owned.back().get());
    }
    for (auto _ : state) {
        benchsupport::RunBareLoop(items.data(), items.size());
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(gSink);
}
BENCHMARK(BM_BareVirtualLoop)->Arg(10000);

void BM_FrameIdle(benchmark::State& state) {
    zelto::Engine engine;
    auto* holder = zelto::SceneObject::Create("Holder");
    for (int i = 0; i < state.range(0); ++i) holder->Attach<Inert>();
    engine.Step(1.0f / 60.0f);
    uint64_t before = benchsupport::AllocationCount().load();
    for (auto _ : state) engine.Step(1.0f / 60.0f);
    ReportAllocations(state, before);
}
BENCHMARK(BM_FrameIdle)->Arg(10000);

zelto::Routine Forever() {
    for (;;) {
        ++gSink;
        co_await zelto::NextFrame{};
    }
}

void BM_RoutineResume(benchmark::State& state) {
    zelto::Engine engine;
    auto* holder = zelto::SceneObject::Create("Holder");
    auto* owner = holder->Attach<Inert>();
    for (int i = 0; i < state.range(0); ++i) owner->StartRoutine(Forever());
    engine.Step(1.0f / 60.0f);
    uint64_t before = benchsupport::AllocationCount().load();
    for (auto _ : state) engine.Step(1.0f / 60.0f);
    ReportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["ns_per_routine"] = benchmark::Counter(
        double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Arg(10000);

}  // namespace
