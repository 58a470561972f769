// The plane finder's hit test: one ray against the detected planes of the
// world, the nearest hit inside its extent. Budget 2 us for 16 planes, no
// allocation. The baseline is the bare ray-plane arithmetic for as many
// infinite planes (zelto::Plane::Raycast), without extents or the nearest pick.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Figures.h"
#include "trekora/ArEngine.h"
#include "trekora/World.h"
#include "zelto/Engine.h"
#include "zelto/physics/Ray.h"

namespace {

using namespace benchsupport;

// Planes laid out as a room would give them: a floor, tables and shelves at
// several heights, some tilted, spread over a 4 x 4 grid.
void AddPlanes(trekora::World& world, int count) {
    for (int i = 0; i < count; ++i) {
        trekora::DetectedPlane p;
        p.name = "Plane" + std::to_string(i);
        p.pose.position = {float(i % 4) - 1.5f, 0.3f * float(i % 3), float(i / 4) - 1.5f};
        p.pose.rotation = zelto::Quaternion::Euler(float(i % 5) * 4.0f, float(i) * 20.0f, 0);
        p.extent = {0.9f, 0.7f};
        world.SetPlane(p);
    }
}

std::vector<zelto::Ray> Rays() {
    std::vector<zelto::Ray> rays;
    for (int i = 0; i < 64; ++i) {
        const float x = float(i % 8) / 7.0f * 3.0f - 1.5f, z = float(i / 8) / 7.0f * 3.0f - 1.5f;
        rays.emplace_back(zelto::Vector3{0, 1.4f, -2.0f}, zelto::Vector3{x, -1.4f, z + 2.0f});
    }
    return rays;
}

void BM_PlaneHitTest(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    zelto::Engine engine;
    trekora::World& world = trekora::ArEngine::Of(engine).world();
    AddPlanes(world, count);
    const std::vector<zelto::Ray> rays = Rays();
    std::vector<zelto::Plane> bare;
    for (size_t i = 0; i < world.planeCount(); ++i) {
        const trekora::Pose& pose = world.plane(i).pose;
        bare.emplace_back(pose.rotation * zelto::Vector3::up(), pose.position);
    }
    size_t next = 0;
    int hits = 0;
    trekora::SurfaceHit hit;
    AllocationsPerFrame allocs;
    const auto start = Clock::now();
    for (auto _ : state) {
        hits += world.HitTest(rays[next], hit);
        next = (next + 1) % rays.size();
        benchmark::DoNotOptimize(hit);
    }
    const double us = Micros(Clock::now() - start) / double(state.iterations());
    allocs.Report(state);
    if (hits == 0) state.SkipWithError("no ray met a plane: the scene is wrong");
    auto measured = Timed([&] {
        world.HitTest(rays[next], hit);
        next = (next + 1) % rays.size();
        benchmark::DoNotOptimize(hit);
    });
    auto baseline = Timed([&] {
        float enter = 0;
        for (const zelto::Plane& p : bare) {
            p.Raycast(rays[next], enter);
            benchmark::DoNotOptimize(enter);
        }
        next = (next + 1) % rays.size();
    });
    ReportRatio(state, us, MeasurePaired(state.iterations(), measured, baseline));
    ReportBudget(state, us, 2.0);
}
BENCHMARK(BM_PlaneHitTest)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
