// The renderer on shipped menus, headless (Mesa's software rasteriser):
// draw calls per frame of the main menu and of the experience menu (at most
// 12 each), the CPU time to build and submit a frame of the experience menu
// (budget 1 ms, against the frame's own logic as the baseline) and its heap
// allocations per steady frame (none). Figures as in Figures.h, plus
// draw_calls and draw_calls_budget_used.

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <time.h>

#include <memory>
#include <string>

#include "Figures.h"
#include "trekora/Install.h"
#include "zelto/Application.h"
#include "zelto/AssetStore.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/SceneManager.h"
#include "zelto/gl/FrameRenderer.h"
#include "zelto/gl/GlContext.h"

namespace {

using namespace benchsupport;

constexpr int kMaxDrawCalls = 12;
constexpr double kFrameBudgetUs = 1000.0;
const char* const kScenes[] = {"MainMenu", "1-Menu"};

struct MenuRun {
    zelto::Engine engine;
    std::unique_ptr<zelto::gl::GlContext> context;
    std::unique_ptr<zelto::gl::FrameRenderer> renderer;
    std::string error;

    explicit MenuRun(const std::string& scene) {
        zelto::ServiceOptions services;
        services.profile = zelto::AssetStore::StartRoot() / "profiles" / "phone.json";
        zelto::InstallServices(engine, services);
        if (auto e = trekora::Install(engine, {})) {
            error = *e;
            return;
        }
        engine.Get<zelto::SceneManager>()->LoadScene(scene);
        // Past the fades, at rest.
        for (int i = 0; i < 180; ++i) engine.Step(1.0f / 60.0f);
        context = zelto::gl::MakeHeadlessContext(error);
        if (!context) return;
        renderer = zelto::gl::FrameRenderer::Create(engine, *context, error);
        if (!renderer) return;
        // Warm: textures uploaded, glyphs rasterised, buffers grown.
        for (int i = 0; i < 3; ++i) Frame();
    }
    void Frame() {
        renderer->DrawFrame();
        glFlush();
    }
};

// The CPU time of the calling thread: the rasteriser's own threads do the
// drawing, which is the graphics device's work, not the frame's.
double ThreadMicros() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

template <class Fn>
auto ThreadTimed(Fn fn) {
    return [fn](int64_t n) mutable {
        const double start = ThreadMicros();
        for (int64_t i = 0; i < n; ++i) fn();
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(ThreadMicros() - start));
    };
}

void BM_MenuDrawCalls(benchmark::State& state) {
    MenuRun run(kScenes[state.range(0)]);
    if (!run.renderer) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    state.SetLabel(kScenes[state.range(0)]);
    for (auto _ : state) run.Frame();
    const int calls = run.renderer->lastFrame().drawCalls;
    state.counters["draw_calls"] = calls;
    state.counters["draw_calls_budget_used"] = double(calls) / kMaxDrawCalls;
}
BENCHMARK(BM_MenuDrawCalls)->Arg(0)->Arg(1)->Iterations(20);

// Building and submitting a frame of the experience menu, against a step of
// the frame's own logic (input, updates, routines, late steps) in the same run.
void BM_ExperienceMenuFrame(benchmark::State& state) {
    MenuRun run("1-Menu");
    if (!run.renderer) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    double cpu = 0;
    AllocationsPerFrame allocs;
    for (auto _ : state) {
        const double start = ThreadMicros();
        run.Frame();
        cpu += ThreadMicros() - start;
    }
    allocs.Report(state);
    const double us = state.iterations() ? cpu / double(state.iterations()) : 0;
    const Paired paired = MeasurePaired(state.iterations(), ThreadTimed([&] { run.Frame(); }),
                                        ThreadTimed([&] { run.engine.Step(1.0f / 60.0f); }));
    ReportRatio(state, us, paired);
    state.counters["budget_used"] = us / kFrameBudgetUs;
    state.counters["draw_calls"] = run.renderer->lastFrame().drawCalls;
}
BENCHMARK(BM_ExperienceMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
