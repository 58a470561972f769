// The state bridge of the mission characters: a by-name call from an
// animator state to the astronaut, once its name is cached.

#include <benchmark/benchmark.h>

#include "Figures.h"
#include "content/Astronaut.h"
#include "content/AstronautStateMachineBehaviour.h"
#include "content/DrillController.h"
#include "zelto/Engine.h"
#include "zelto/anim/Animator.h"
#include "zelto/anim/StateBehaviour.h"
#include "zelto/render/MeshRenderer.h"

namespace {

using namespace benchsupport;

// The direct call the bridge stands in for, kept out of line as a call through a table would be.
[[gnu::noinline]] void CallDirectly(Astronaut& astronaut) { astronaut.SetAnimationIsDrillingToTrue(); }

void BM_StateBehaviourDispatch(benchmark::State& state) {
    zelto::Engine engine;
    // The astronaut's object as the scene has it: animator, astronaut and renderer.
    auto* go = engine.CreateSceneObject("Character");
    auto* animator = go->Attach<zelto::Animator>();
    auto* astronaut = go->Attach<Astronaut>();
    go->Attach<zelto::MeshRenderer>();
    astronaut->Drill = engine.CreateSceneObject("Drill")->Attach<DrillController>();
    AstronautStateMachineBehaviour bridge;
    bridge.OnUpdateMethodName = "SetAnimationIsDrillingToTrue";
    const zelto::StateInfo info;
    bridge.StateUpdated(*animator, info, 0);  // the first call resolves and caches the name

    AllocationsPerFrame allocs;
    const auto start = Clock::now();
    for (auto _ : state) {
        bridge.StateUpdated(*animator, info, 0);
        benchmark::ClobberMemory();
    }
    const double us = Micros(Clock::now() - start) / double(state.iterations());
    allocs.Report(state);

    const Paired paired = MeasurePaired(state.iterations(), Timed([&] {
                                            bridge.StateUpdated(*animator, info, 0);
                                            benchmark::ClobberMemory();
                                        }),
                                        Timed([&] {
                                            CallDirectly(*astronaut);
                                            benchmark::ClobberMemory();
                                        }));
    ReportRatio(state, us, paired);
    ReportBudget(state, us, 0.030);  // 30 ns a call
    state.counters["ns_per_call"] = us * 1000.0;
}
BENCHMARK(BM_StateBehaviourDispatch);

}  // namespace
