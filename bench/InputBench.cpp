// Scripted input: one event of many touches, read from its script and
// played into a frame with an event system, against one a tenth as wide
// played the same way in another engine. Linear cost makes the ratio 10; the
// limit is 12. The figures are those of Figures.h.

#include <benchmark/benchmark.h>

#include <string>

#include "Figures.h"

#include "zelto/Engine.h"
#include "zelto/Input.h"
#include "zelto/InputScript.h"
#include "zelto/ui/EventSystem.h"

namespace {

using namespace benchsupport;

// Every finger goes down in one event, and ends in the next.
std::string WideTouchScript(int touches) {
    std::string began = R"({"t": 0, "touches": [)";
    std::string ended = R"({"t": 0.02, "touches": [)";
    for (int i = 0; i < touches; ++i) {
        const std::string at = R"(, "pos": [)" + std::to_string(i % 1080) + ", " + std::to_string(i / 1080) + "]}";
        if (i) began += ", ", ended += ", ";
        began += R"({"id": )" + std::to_string(i) + R"(, "phase": "began")" + at;
        ended += R"({"id": )" + std::to_string(i) + R"(, "phase": "ended")" + at;
    }
    return began + "]}\n" + ended + "]}\n";
}

// Reads the script and plays it: the frame of the first event and the frame of the second.
class TouchRun {
public:
    explicit TouchRun(int touches) : mText(WideTouchScript(touches)) {
        zelto::Input::Install(mEngine);
        mEngine.CreateSceneObject("EventSystem")->Attach<zelto::EventSystem>();
    }
    void Play() {
        auto& input = zelto::Input::Of(mEngine);
        input.SetSource(zelto::InputScript::Parse(mText, "wide.jsonl"));
        for (int frame = 0; frame < 3; ++frame) mEngine.Step(1.0f / 60.0f);
        benchmark::DoNotOptimize(input.fingerCount());
    }

private:
    zelto::Engine mEngine;
    std::string mText;
};

constexpr int kBaselineTouches = 10000;

void BM_WideTouchEvent(benchmark::State& state) {
    const int touches = int(state.range(0));
    TouchRun run(touches);
    run.Play();  // untimed: the first of a run also pays for growing the heap
    Stopwatch timed;
    for (auto _ : state) {
        timed.Start();
        run.Play();
        timed.Stop();
    }
    state.counters["touches"] = double(touches);
    if (touches <= kBaselineTouches) {
        state.counters["us"] = timed.MeanMicros(state);
        return;
    }
    TouchRun baselineRun(kBaselineTouches);
    const int64_t perIteration = touches / kBaselineTouches;
    auto baseline = [&](int64_t n) {
        baselineRun.Play();  // warm, as the measured side is
        const auto start = Clock::now();
        for (int64_t i = 0; i < n * perIteration; ++i) baselineRun.Play();
        return (Clock::now() - start) / perIteration;
    };
    // Each side runs once untimed after the other, so that neither pays for memory the other
    // gave back.
    auto measured = [&](int64_t n) {
        run.Play();
        return Timed([&] { run.Play(); })(n);
    };
    const Paired paired = MeasurePaired(state.iterations(), measured, baseline);
    ReportRatioLimit(state, timed.MeanMicros(state), paired, 1.2 * touches / kBaselineTouches);
}
BENCHMARK(BM_WideTouchEvent)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
