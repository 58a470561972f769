// The renderer on shipped menus, headless (Mesa's software rasteriser):
// draw calls per frame of the main menu and of the experience menu (at most
// 12 each), the CPU time to build and submit a frame of the experience menu
// (budget 1 ms, against the frame's own logic as the baseline) and its heap
// allocations per steady frame (none); the same two figures for a frame of
// loaded models under point, spot and directional lights with a depth-only
// occluder. Figures as in Figures.h, plus draw_calls and draw_calls_budget_used.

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
#include "zelto/Screen.h"
#include "zelto/render/Camera.h"
#include "zelto/render/Light.h"
#include "zelto/render/Material.h"
#include "zelto/render/MeshShapes.h"
#include "zelto/render/ModelFile.h"
#include "zelto/render/ModelWriter.h"
#include "zelto/render/Shader.h"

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

// A frame of loaded models: a room of two parts drawn depth-only and twelve
// shaded boxes of two parts each under three kinds of light, against a step of
// the frame's own logic.
void BM_ModelFrame(benchmark::State& state) {
    zelto::Engine engine;
    zelto::ServiceOptions services;
    services.profile = zelto::AssetStore::StartRoot() / "profiles" / "phone.json";
    zelto::InstallServices(engine, services);
    auto* camGo = engine.CreateSceneObject("Camera");
    camGo->transform().SetPosition({0, 1, -6});
    camGo->Attach<zelto::Camera>()->clearMode = zelto::CameraClear::FlatColor;
    auto shaded = std::make_shared<zelto::Material>(zelto::Shader::Find(zelto::AssetStore::Of(engine), "Shaded"));
    zelto::MeshData room = zelto::BoxMesh("Room", {0, 1, 0}, {8, 3, 8}, true);
    zelto::AddBox(room, {2, 0.5f, 2}, {1, 1, 1});
    zelto::MeshData box = zelto::BoxMesh("Crate", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    zelto::AddBox(box, {0, 0.4f, 0}, {0.3f, 0.3f, 0.3f});
    std::string error;
    auto model = zelto::ParseModelBytes(zelto::WriteModelBytes({room, box}), "bench.glb", error);
    if (!model) {
        state.SkipWithError(error.c_str());
        return;
    }
    zelto::ModelData roomOnly{{model->meshes[0]}}, boxOnly{{model->meshes[1]}};
    zelto::BuildModelObject(engine, roomOnly, "Room", nullptr, false, true, nullptr);
    for (int i = 0; i < 12; ++i) {
        auto* crate = zelto::BuildModelObject(engine, boxOnly, "Crate", nullptr, false, false, shaded);
        crate->transform().SetPosition({float(i % 4) - 1.5f, float(i / 4) * 0.8f, 0});
    }
    const zelto::LightKind kinds[] = {zelto::LightKind::Directional, zelto::LightKind::Point, zelto::LightKind::Spot};
    for (zelto::LightKind kind : kinds) {
        auto* go = engine.CreateSceneObject("Light");
        go->transform().SetPosition({1, 3, -2});
        go->transform().LookAt(zelto::Vector3{0, 0, 0});
        go->Attach<zelto::Light>()->type = kind;
    }
    for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60.0f);
    auto context = zelto::gl::MakeHeadlessContext(error);
    auto renderer = context ? zelto::gl::FrameRenderer::Create(engine, *context, error) : nullptr;
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto frame = [&] {
        renderer->DrawFrame();
        glFlush();
    };
    for (int i = 0; i < 3; ++i) frame();
    double cpu = 0;
    AllocationsPerFrame allocs;
    for (auto _ : state) {
        const double start = ThreadMicros();
        frame();
        cpu += ThreadMicros() - start;
    }
    allocs.Report(state);
    const double us = state.iterations() ? cpu / double(state.iterations()) : 0;
    const Paired paired = MeasurePaired(state.iterations(), ThreadTimed(frame),
                                        ThreadTimed([&] { engine.Step(1.0f / 60.0f); }));
    ReportRatio(state, us, paired);
    state.counters["budget_used"] = us / kFrameBudgetUs;
    state.counters["draw_calls"] = renderer->lastFrame().drawCalls;
    state.counters["meshes"] = renderer->lastFrame().meshes;
}
BENCHMARK(BM_ModelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
