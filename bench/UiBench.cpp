// UI and animation frame costs: a pointer ray cast over many UI graphics, and
// one frame of many animators. Each reports allocations per frame and its cost
// against its budget (budget_fraction below 1 is within it).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "zelto/AssetStore.h"
#include "zelto/Engine.h"
#include "zelto/Screen.h"
#include "zelto/anim/Animator.h"
#include "zelto/anim/StateBehaviour.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/EventSystem.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/RectTransform.h"

namespace {

int gSink = 0;

class CountingBehaviour : public zelto::StateBehaviour {
public:
    void StateUpdated(zelto::Animator&, zelto::StateInfo, int) override { ++gSink; }
};

void Report(benchmark::State& state, uint64_t allocsBefore, std::chrono::steady_clock::duration elapsed,
            double budgetMicros) {
    double iterations = double(state.iterations());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(benchsupport::AllocationCount().load() - allocsBefore) / iterations);
    double us = std::chrono::duration<double, std::micro>(elapsed).count() / iterations;
    state.counters["us_per_frame"] = us;
    state.counters["budget_fraction"] = us / budgetMicros;
}

zelto::RectTransform& MakeRect(zelto::Engine& engine, const char* name, zelto::Transform* parent,
                               zelto::Vector2 centre, zelto::Vector2 size) {
    auto* go = engine.CreateSceneObject(name, parent, std::make_unique<zelto::RectTransform>());
    auto& rt = static_cast<zelto::RectTransform&>(go->transform());
    rt.SetExtraSize(size);
    rt.SetPivotOffset(centre);
    return rt;
}

// Two canvases of panels and buttons, as a menu screen with an about overlay has.
void BM_UiRaycast(benchmark::State& state) {
    zelto::Engine engine;
    zelto::Screen::Of(engine).SetNaturalResolution(1080, 2400);
    auto* system = engine.CreateSceneObject("EventSystem")->Attach<zelto::EventSystem>();
    const int count = static_cast<int>(state.range(0));
    int made = 0;
    for (int c = 0; c < 2 && made < count; ++c) {
        auto* canvasGo = engine.CreateSceneObject(c ? "Overlay" : "Menu", nullptr, std::make_unique<zelto::RectTransform>());
        auto* canvas = canvasGo->Attach<zelto::Canvas>();
        canvas->stackOrder = c;
        canvas->UpdateRootRect();
        if (c) canvasGo->Attach<zelto::CanvasGroup>()->blocksInput = false;  // a hidden overlay
        for (int p = 0; p < 10 && made < count; ++p) {
            auto& panel = MakeRect(engine, "Panel", &canvasGo->transform(), {0, -1000.0f + p * 220}, {1000, 200});
            panel.sceneObject().Attach<zelto::Image>();
            ++made;
            for (int b = 0; b < 9 && made < count; ++b, ++made)
                MakeRect(engine, "Button", &panel, {-440.0f + b * 110, 0}, {100, 180})
                    .sceneObject()
                    .Attach<zelto::Image>();
        }
    }
    engine.Step(1.0f / 60.0f);
    zelto::PointerState data(system);
    data.position = {540 + 5, 1200 + 100};
    std::vector<zelto::UiHit> results;
    system->FindHits(data, results);  // sizes the buffer
    if (results.empty()) state.SkipWithError("the point hits nothing");
    uint64_t before = benchsupport::AllocationCount().load();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        system->FindHits(data, results);
        benchmark::DoNotOptimize(results.data());
    }
    Report(state, before, std::chrono::steady_clock::now() - start, 20.0);
    state.counters["graphics"] = made;
}
BENCHMARK(BM_UiRaycast)->Arg(200);

void BM_AnimatorUpdate(benchmark::State& state) {
    zelto::Engine engine;
    auto controller = zelto::AnimatorGraph::FromJson(zelto::Json::parse(R"({
      "parameters": [{"name": "Open", "type": "Bool"}, {"name": "Wave", "type": "Trigger"}],
      "layers": [{"name": "Base Layer", "defaultState": "Closed",
        "states": [{"name": "Closed", "behaviours": [{"type": "BenchCountingBehaviour"}]},
                   {"name": "Opened", "behaviours": [{"type": "BenchCountingBehaviour"}]},
                   {"name": "Waving", "length": 0.5}],
        "transitions": [
          {"from": "Closed", "to": "Opened", "duration": 0.25, "conditions": [{"parameter": "Open", "mode": "If"}]},
          {"from": "Opened", "to": "Closed", "duration": 0.25, "conditions": [{"parameter": "Open", "mode": "Unless"}]},
          {"from": "Any", "to": "Waving", "conditions": [{"parameter": "Wave", "mode": "If"}]},
          {"from": "Waving", "to": "Closed", "timeGated": true, "gateTime": 1}]}]})"),
                                                           "Bench", zelto::AssetStore::Of(engine));
    std::vector<zelto::Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        auto* a = engine.CreateSceneObject("Animated")->Attach<zelto::Animator>();
        a->SetGraph(controller);
        animators.push_back(a);
    }
    const int open = zelto::Animator::HashName("Open");
    engine.Step(1.0f / 60.0f);
    uint64_t before = benchsupport::AllocationCount().load();
    auto start = std::chrono::steady_clock::now();
    int64_t frame = 0;
    for (auto _ : state) {
        // Every animator changes its mind now and then, so transitions run too.
        if (frame % 30 == 0)
            for (auto* a : animators) a->SetBool(open, !a->GetBool(open));
        if (frame % 97 == 0) animators[size_t(frame) % animators.size()]->SetTrigger("Wave");
        ++frame;
        engine.Step(1.0f / 60.0f);
    }
    Report(state, before, std::chrono::steady_clock::now() - start, 50.0);
    benchmark::DoNotOptimize(gSink);
}
BENCHMARK(BM_AnimatorUpdate)->Arg(100);

}  // namespace

ZELTO_STATE_BEHAVIOUR(CountingBehaviour, "BenchCountingBehaviour") {}
