// Scene loading and cloning against their budgets: loading the largest
// shipped scene (at most 5 ms), against reading and parsing its text alone,
// loading an experience scene made of templates, loading scenes of many
// roots (linear: 100,000 roots at most 12 times 10,000), and cloning a 100-object
// template (at most 0.5 ms), against building the same tree in code. The
// figures are those of Figures.h.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Figures.h"

#include "zelto/Application.h"
#include "zelto/Engine.h"
#include "zelto/Duplicate.h"
#include "zelto/Log.h"
#include "zelto/AssetStore.h"
#include "zelto/SceneLoader.h"
#include "zelto/SceneManager.h"
#include "zelto/TypeRegistry.h"

namespace scenebench {

// A typical part of a template: a few values and references into the tree.
class Part : public zelto::SwitchableComponent {
public:
    float speed = 1;
    int count = 0;
    zelto::Vector3 offset;
    zelto::Color tint;
    zelto::Ref<zelto::SceneObject> root;
    zelto::Ref<Part> next;
};

}  // namespace scenebench

ZELTO_COMPONENT(scenebench::Part, "BenchPart") {
    t.Field("speed", &scenebench::Part::speed);
    t.Field("count", &scenebench::Part::count);
    t.Field("offset", &scenebench::Part::offset);
    t.Field("tint", &scenebench::Part::tint);
    t.Field("root", &scenebench::Part::root);
    t.Field("next", &scenebench::Part::next);
}

namespace {

using namespace benchsupport;

std::filesystem::path LargestShippedScene() {
    std::filesystem::path best;
    uintmax_t size = 0;
    const auto dir = zelto::AssetStore::StartRoot() / "scenes";
    if (!std::filesystem::is_directory(dir)) return best;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        if (entry.file_size() > size) size = entry.file_size(), best = entry.path();
    }
    return best;
}

// Reads, checks and builds the scene, replacing the one before (whose objects are destroyed).
void BM_LoadScene(benchmark::State& state) {
    zelto::Engine engine;
    zelto::InstallServices(engine, zelto::ServiceOptions{});
    auto& scenes = *engine.Get<zelto::SceneManager>();
    const auto file = LargestShippedScene();
    if (file.empty()) {
        state.SkipWithError("no shipped scene");
        return;
    }
    state.SetLabel(file.filename().string());
    Stopwatch load;
    for (auto _ : state) {
        load.Start();
        const bool ok = scenes.LoadSceneFile(file);
        load.Stop();
        if (!ok) {
            state.SkipWithError(scenes.lastError().c_str());
            return;
        }
    }
    state.counters["objects"] = double(zelto::SceneDocument::Load(file)->objectCount());
    // The baseline: the file read and its text parsed, nothing built.
    const Paired paired = MeasurePaired(state.iterations(), Timed([&] { scenes.LoadSceneFile(file); }),
                                        Timed([&] { ReadAndParseJson(file); }));
    ReportRatio(state, load.MeanMicros(state), paired);
    ReportBudget(state, load.MeanMicros(state), 5000.0);
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

// An experience scene as shipped, which places the experience scaffold (which
// places the options panel), against the same objects written out in one flat
// file, loaded alternately in the same run: the flat file is the baseline, so
// "ratio" is what placing templates costs.
void BM_LoadExperienceScene(benchmark::State& state) {
    zelto::Engine engine;
    zelto::InstallServices(engine, zelto::ServiceOptions{});
    auto& scenes = *engine.Get<zelto::SceneManager>();
    const auto root = zelto::AssetStore::Of(engine).root();
    const auto placed = root / "scenes" / "3-ImageTargets.json";
    auto read = [](const std::filesystem::path& file) { return zelto::Json::parse(std::ifstream(file)); };
    zelto::Json flat;
    try {
        flat = read(root / "templates" / "ExperienceScaffold.json");
        const zelto::Json panel = read(root / "templates" / "OptionsPanel.json")["objects"][0];
        for (zelto::Json& entry : flat["objects"])
            if (entry.contains("template")) entry = panel;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const auto flatFile = std::filesystem::temp_directory_path() / "korvamo-bench-flat-experience.json";
    std::ofstream(flatFile) << flat.dump();
    Clock::duration total{}, flatTotal{};
    for (auto _ : state) {
        auto start = Clock::now();
        const bool ok = scenes.LoadSceneFile(placed);
        total += Clock::now() - start;
        start = Clock::now();
        const bool flatOk = scenes.LoadSceneFile(flatFile);
        flatTotal += Clock::now() - start;
        if (!ok || !flatOk) {
            state.SkipWithError(scenes.lastError().c_str());
            break;
        }
    }
    std::filesystem::remove(flatFile);
    state.counters["objects"] = double(zelto::SceneDocument::Load(placed, &zelto::AssetStore::Of(engine))->objectCount());
    const double n = state.iterations() > 0 ? double(state.iterations()) : 1.0;
    Paired paired;
    paired.us = Micros(total) / n;
    paired.baselineUs = Micros(flatTotal) / n;
    ReportRatio(state, paired.us, paired);
    ReportBudget(state, paired.us, 5000.0);
}
BENCHMARK(BM_LoadExperienceScene)->Unit(benchmark::kMillisecond);

// A scene of `roots` root objects side by side, each with a part whose
// fields refer to the first object and to its own neighbour.
std::string WideSceneText(int roots) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < roots; ++i) {
        const std::string n = std::to_string(i);
        if (i) text += ",\n";
        text += R"({"name": "Item)" + n + R"(", "id": "i)" + n + R"(", "transform": {"position": [)" + n +
                R"(, 0, 0]}, "components": [{"type": "BenchPart", "id": "p)" + n + R"(", "fields": {"count": )" + n +
                R"(, "root": "i0", "next": "p)" + std::to_string(i > 0 ? i - 1 : 0) + R"("}}]})";
    }
    return text + "]}";
}

// Loading a wide scene, which replaces the one before (so its objects are
// destroyed too). A scene wider than 10,000 roots reports its ratio against
// loading one of 10,000 in another engine, in the same run: a load that grows
// linearly costs roots / 10,000 times that, and the limit allows 1.2 times as
// much (12 for 100,000 roots).
constexpr int kWideBaselineRoots = 10000;

void BM_LoadWideScene(benchmark::State& state) {
    const int roots = int(state.range(0));
    const auto dir = std::filesystem::temp_directory_path();
    const std::string stem = "korvamo-bench-wide-" + std::to_string(::getpid()) + "-" + std::to_string(roots);
    const auto file = dir / (stem + ".json");
    const auto baselineFile = dir / (stem + "-baseline.json");
    std::ofstream(file) << WideSceneText(roots);
    std::ofstream(baselineFile) << WideSceneText(kWideBaselineRoots);
    zelto::Engine engine, baselineEngine;
    zelto::InstallServices(engine, zelto::ServiceOptions{});
    zelto::InstallServices(baselineEngine, zelto::ServiceOptions{});
    auto& scenes = *engine.Get<zelto::SceneManager>();
    auto& baselineScenes = *baselineEngine.Get<zelto::SceneManager>();
    // One load first, untimed: the first of a run also pays for growing the heap.
    scenes.LoadSceneFile(file);
    Stopwatch load;
    for (auto _ : state) {
        load.Start();
        const bool ok = scenes.LoadSceneFile(file);
        load.Stop();
        if (!ok || engine.activeScene().rootCount() != roots) {
            state.SkipWithError(scenes.lastError().c_str());
            break;
        }
    }
    if (!state.error_occurred()) {
        state.counters["objects"] = double(roots);
        if (roots > kWideBaselineRoots) {
            // The baseline's figure is the mean of as many loads as make up one measured load, so that
            // one slow load does not decide it.
            const int64_t perIteration = roots / kWideBaselineRoots;
            auto baseline = [&](int64_t n) {
                baselineScenes.LoadSceneFile(baselineFile);  // warm, as the measured side is
                const auto start = Clock::now();
                for (int64_t i = 0; i < n * perIteration; ++i) baselineScenes.LoadSceneFile(baselineFile);
                return (Clock::now() - start) / perIteration;
            };
            // Each side runs once untimed after the other, so that neither pays for memory the
            // other gave back.
            auto measured = [&](int64_t n) {
                scenes.LoadSceneFile(file);
                return Timed([&] { scenes.LoadSceneFile(file); })(n);
            };
            const Paired paired =
                MeasurePaired(state.iterations(), measured, baseline);
            ReportRatioLimit(state, load.MeanMicros(state), paired, 1.2 * roots / kWideBaselineRoots);
        } else {
            state.counters["us"] = load.MeanMicros(state);
        }
    }
    std::filesystem::remove(file);
    std::filesystem::remove(baselineFile);
}
BENCHMARK(BM_LoadWideScene)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A root with 9 children of 10 children each: 100 objects, each with a part
// referring to the root and to a sibling.
std::string TemplateText(int objects) {
    std::string text = R"({"objects": [{"name": "Root", "id": "root", "components": [{"type": "BenchPart"}], "children": [)";
    int made = 1;
    for (int i = 0; made < objects; ++i) {
        if (i) text += ",";
        const std::string id = "g" + std::to_string(i);
        text += R"({"name": "Group)" + std::to_string(i) + R"(", "id": ")" + id +
                R"(", "transform": {"position": [1, 0, 0]}, "components": [{"type": "BenchPart", "id": ")" + id +
                R"(p", "fields": {"root": "root", "speed": 2}}], "children": [)";
        ++made;
        for (int j = 0; j < 10 && made < objects; ++j, ++made) {
            if (j) text += ",";
            const std::string next = id + "c" + std::to_string(j + 1 < 10 && made + 1 < objects ? j + 1 : 0);
            text += R"({"name": "Item)" + std::to_string(j) + R"(", "id": ")" + id + "c" + std::to_string(j) +
                    R"(", "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0]},
                    "components": [{"type": "BenchPart", "fields": {"speed": 1.5, "count": 3, "offset": [1, 2, 3],
                    "tint": [1, 0, 0, 1], "root": "root", "next": ")" +
                    next + R"("}}]})";
        }
        text += "]}";
    }
    text += "]}]}";
    return text;
}

// The baseline of cloning: the tree of TemplateText built in code, each
// object, part and field set by hand, references wired directly.
zelto::SceneObject* BuildInCode(zelto::Engine& engine, int objects) {
    using scenebench::Part;
    zelto::SceneObject* root = engine.CreateSceneObject("Root");
    Part* rootPart = root->Attach<Part>();
    int made = 1;
    for (int i = 0; made < objects; ++i) {
        zelto::SceneObject* group = engine.CreateSceneObject("Group" + std::to_string(i), &root->transform());
        group->transform().localPosition = {1, 0, 0};
        Part* groupPart = group->Attach<Part>();
        groupPart->root = root;
        groupPart->speed = 2;
        ++made;
        std::vector<Part*> items;
        for (int j = 0; j < 10 && made < objects; ++j, ++made) {
            zelto::SceneObject* item = engine.CreateSceneObject("Item" + std::to_string(j), &group->transform());
            item->transform().localPosition = {0, 1, 0};
            item->transform().SetLocalEulerAngles({0, 90, 0});
            Part* p = item->Attach<Part>();
            p->speed = 1.5f;
            p->count = 3;
            p->offset = {1, 2, 3};
            p->tint = {1, 0, 0, 1};
            p->root = root;
            items.push_back(p);
        }
        for (size_t j = 0; j < items.size(); ++j) items[j]->next = items[j + 1 < items.size() ? j + 1 : 0];
    }
    (void)rootPart;
    return root;
}

// Times `clone` in the benchmark's loop (the object it returns is destroyed
// untimed), then against building the same tree in code; false when a clone failed.
template <class Clone>
bool TimeClones(benchmark::State& state, zelto::Engine& engine, Clone clone) {
    Stopwatch timed;
    for (auto _ : state) {
        timed.Start();
        zelto::SceneObject* copy = clone();
        timed.Stop();
        if (!copy) {
            state.SkipWithError("the clone failed");
            return false;
        }
        state.PauseTiming();
        engine.DestroyNow(copy);
        state.ResumeTiming();
    }
    // Work that makes a tree n times and destroys each untimed.
    auto each = [&engine](auto make) {
        return [&engine, make](int64_t n) {
            Clock::duration total{};
            for (int64_t i = 0; i < n; ++i) {
                const auto start = Clock::now();
                zelto::SceneObject* made = make();
                total += Clock::now() - start;
                engine.DestroyNow(made);
            }
            return total;
        };
    };
    const int objects = int(state.range(0));
    const Paired paired = MeasurePaired(state.iterations(), each(clone),
                                        each([&engine, objects] { return BuildInCode(engine, objects); }));
    ReportRatio(state, timed.MeanMicros(state), paired);
    ReportBudget(state, timed.MeanMicros(state), 500.0);
    return true;
}

void BM_Instantiate(benchmark::State& state) {
    zelto::Engine engine;
    auto tmpl = zelto::Template::FromText(TemplateText(int(state.range(0))), "BenchTemplate");
    if (tmpl->document().objectCount() != size_t(state.range(0))) {
        state.SkipWithError("the template has the wrong size");
        return;
    }
    TimeClones(state, engine, [&] { return zelto::Duplicate(engine, *tmpl); });
}
BENCHMARK(BM_Instantiate)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same tree cloned from a live original, for comparison.
void BM_InstantiateObject(benchmark::State& state) {
    zelto::Engine engine;
    auto tmpl = zelto::Template::FromText(TemplateText(int(state.range(0))), "BenchTemplate");
    zelto::SceneObject* original = zelto::Duplicate(engine, *tmpl);
    TimeClones(state, engine, [&] { return zelto::Duplicate(*original); });
}
BENCHMARK(BM_InstantiateObject)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
