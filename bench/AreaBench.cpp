// Area-target costs on the sample datasets: a path query across the Workshop
// room, around its table (at most 50 µs), against the two nearest-point
// look-ups every query starts with; the discovery of 100 dataset folders (at
// most 20 ms), against listing the same folders; and loading the Studio
// room's glTF binary model (at most 5 ms), against reading its bytes. The
// figures are those of Figures.h.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Figures.h"
#include "experiences/area/DirectoryScanner.h"
#include "trekora/AreaDataset.h"
#include "zelto/Application.h"
#include "zelto/DataFile.h"
#include "zelto/Engine.h"
#include "zelto/nav/NavigationMesh.h"
#include "zelto/render/ModelFile.h"

namespace {

using namespace benchsupport;
namespace fs = std::filesystem;

const fs::path kDatasets = fs::path(KORVAMO_SOURCE_DIR) / "assets/datasets";

// Times FindCorners alone in the loop, then runs it again in paired rounds against the two
// look-ups. The mean and the budget come from the loop, the ratio from the rounds.
void BM_NavPath(benchmark::State& state) {
    std::string error;
    auto room = trekora::ReadTriangleFile(kDatasets / "Workshop/Workshop_occlusion.3dt", error);
    if (!room) return state.SkipWithError(error.c_str());
    auto mesh = zelto::NavigationMesh::Build(room->positions, room->indices, zelto::NavigationSettings{}, error);
    if (!mesh) return state.SkipWithError(error.c_str());
    const zelto::Vector3 from{-2.2f, 0, -0.8f}, to{2.2f, 0, 1.6f};
    std::vector<zelto::Vector3> corners;
    // Reserved before timing, so that filling in up to 64 corners need not grow the vector inside
    // the timed part.
    corners.reserve(64);
    Stopwatch query;
    for (auto _ : state) {
        query.Start();
        mesh->FindCorners(from, to, corners);
        query.Stop();
        benchmark::DoNotOptimize(corners.data());
    }
    // A straight path has only its two ends. More than two corners, left here by the last query,
    // show that the route had to bend; otherwise the figure would be for an easier query.
    if (corners.size() <= 2) state.SkipWithError("the path does not bend around the table");
    zelto::Vector3 a, b;
    const Paired paired = MeasurePaired(
        state.iterations(), Timed([&] { mesh->FindCorners(from, to, corners); }), Timed([&] {
            // The results go unused, so DoNotOptimize keeps the compiler from dropping the
            // look-ups.
            benchmark::DoNotOptimize(mesh->NearestPoint(from, a));
            benchmark::DoNotOptimize(mesh->NearestPoint(to, b));
        }));
    ReportRatio(state, query.MeanMicros(state), paired);
    // The budget is in microseconds: a mean of 40 would report budget_used as 0.8.
    ReportBudget(state, query.MeanMicros(state), 50.0);
    state.counters["corners"] = double(corners.size());
}
BENCHMARK(BM_NavPath)->Unit(benchmark::kMicrosecond);

// Builds `count` dataset folders under a temporary data folder, points the engine at it and times
// the scan. The folders must stay until the paired rounds are done, as both sides read them again.
void BM_DatasetScan(benchmark::State& state) {
    const int count = int(state.range(0));
    // The process id keeps two benchmark runs at the same time out of each other's folders.
    const fs::path data = fs::temp_directory_path() / ("korvamo-bench-datasets-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, since extra folders would
    // upset the count checked below.
    fs::remove_all(data);
    const fs::path root = data / "AreaTargetData";
    for (int i = 0; i < count; ++i) {
        // Counting from 1000 keeps the names equally long: Room1000 to Room1099 for 100 folders.
        const std::string n = "Room" + std::to_string(1000 + i);
        fs::create_directories(root / n);
        // Each stream is a temporary, closed at the end of its statement, so the files are written
        // out before the scan starts.
        for (const std::string& file : {n + ".xml", n + ".dat", n + ".glb"}) std::ofstream(root / n / file) << "x";
    }
    zelto::Engine engine;
    zelto::Application::Of(engine).SetAppDataFolder(data);
    Stopwatch scan;
    size_t found = 0;
    for (auto _ : state) {
        scan.Start();
        found = DirectoryScanner::GetDataSetsInFolder(engine).size();
        scan.Stop();
    }
    if (found != size_t(count)) state.SkipWithError("not every folder was found");
    // The baseline: listing the root and every folder in it, nothing checked.
    const Paired paired = MeasurePaired(
        state.iterations(), Timed([&] { benchmark::DoNotOptimize(DirectoryScanner::GetDataSetsInFolder(engine)); }),
        Timed([&] {
            size_t files = 0;
            // With 100 folders of three files each, `files` ends at 300.
            for (const auto& d : fs::directory_iterator(root))
                for (const auto& f : fs::directory_iterator(d.path())) files += f.is_regular_file();
            benchmark::DoNotOptimize(files);
        }));
    ReportRatio(state, scan.MeanMicros(state), paired);
    ReportBudget(state, scan.MeanMicros(state), 20000.0);
    fs::remove_all(data);
}
// The argument is the folder count. The unit affects only the library's own time columns; the `us`
// counter stays in microseconds.
BENCHMARK(BM_DatasetScan)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_GlbLoad(benchmark::State& state) {
    const fs::path file = kDatasets / "Studio/Studio.glb";
    Stopwatch load;
    for (auto _ : state) {
        load.Start();
        auto model = zelto::LoadModelFile(file);
        // Stopped before `model` goes out of scope, so freeing it is not in the mean; the paired
        // rounds below do include freeing, on both sides.
        load.Stop();
        if (!model) return state.SkipWithError("the sample model did not load");
        benchmark::DoNotOptimize(model);
    }
    const Paired paired = MeasurePaired(
        state.iterations(), Timed([&] { benchmark::DoNotOptimize(zelto::LoadModelFile(file)); }),
        Timed([&] { benchmark::DoNotOptimize(zelto::ReadDataFile(file, "the model", zelto::limits::kModelFileBytes)); }));
    ReportRatio(state, load.MeanMicros(state), paired);
    ReportBudget(state, load.MeanMicros(state), 5000.0);
    state.counters["bytes"] = double(fs::file_size(file));
}
BENCHMARK(BM_GlbLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
