// UI and animation frame costs: a pointer ray cast over many UI graphics (at
// most 20 µs), against the naive way, each graphic hit-tested on its own in a
// plain loop (below 1: the walk of the canvases is worth it), and one frame of
// many animators (at most 50 µs; no baseline does the same work). Each
// reports allocations per frame; the figures are those of Figures.h.
//
// Rich text grows linearly: parsing and laying out a text of N bytes, and a
// tap on the last of N links (which lays the changed text out again), each
// against the same work on a tenth of it, measured in the same run. A ratio
// of at most 12 is linear (10 is exact; a square cost would give 100), and
// budget_used is that ratio over 12.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Figures.h"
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
#include "zelto/ui/RichText.h"
#include "zelto/ui/TextLayout.h"

namespace {

using namespace benchsupport;

int gSink = 0;

class CountingBehaviour : public zelto::StateBehaviour {
public:
    void StateUpdated(zelto::Animator&, zelto::StateInfo, int) override { ++gSink; }
};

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
    std::vector<zelto::Graphic*> graphics;
    for (int c = 0; c < 2 && made < count; ++c) {
        auto* canvasGo = engine.CreateSceneObject(c ? "Overlay" : "Menu", nullptr, std::make_unique<zelto::RectTransform>());
        auto* canvas = canvasGo->Attach<zelto::Canvas>();
        canvas->stackOrder = c;
        canvas->UpdateRootRect();
        if (c) canvasGo->Attach<zelto::CanvasGroup>()->blocksInput = false;  // a hidden overlay
        for (int p = 0; p < 10 && made < count; ++p) {
            auto& panel = MakeRect(engine, "Panel", &canvasGo->transform(), {0, -1000.0f + p * 220}, {1000, 200});
            graphics.push_back(panel.sceneObject().Attach<zelto::Image>());
            ++made;
            for (int b = 0; b < 9 && made < count; ++b, ++made)
                graphics.push_back(MakeRect(engine, "Button", &panel, {-440.0f + b * 110, 0}, {100, 180})
                                       .sceneObject()
                                       .Attach<zelto::Image>());
        }
    }
    engine.Step(1.0f / 60.0f);
    zelto::PointerState data(system);
    data.position = {540 + 5, 1200 + 100};
    std::vector<zelto::UiHit> results;
    system->FindHits(data, results);  // sizes the buffer
    if (results.empty()) state.SkipWithError("the point hits nothing");
    AllocationsPerFrame allocs;
    const auto start = Clock::now();
    for (auto _ : state) {
        system->FindHits(data, results);
        benchmark::DoNotOptimize(results.data());
    }
    const double us = Micros(Clock::now() - start) / double(state.iterations());
    allocs.Report(state);
    // The baseline: every graphic's own hit test in a plain loop, with no
    // walk of the canvases and no ordering of the hits.
    std::vector<zelto::Graphic*> hits;
    hits.reserve(graphics.size());
    const Paired paired = MeasurePaired(state.iterations(), Timed([&] {
                                            system->FindHits(data, results);
                                            benchmark::DoNotOptimize(results.data());
                                        }),
                                        Timed([&] {
                                            hits.clear();
                                            for (zelto::Graphic* g : graphics)
                                                if (g->Raycast(data.position, nullptr)) hits.push_back(g);
                                            benchmark::DoNotOptimize(hits.data());
                                        }));
    if (hits.size() != results.size()) state.SkipWithError("the plain loop and the ray cast disagree");
    ReportRatio(state, us, paired);
    ReportBudget(state, us, 20.0);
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
    AllocationsPerFrame allocs;
    const auto start = Clock::now();
    int64_t frame = 0;
    for (auto _ : state) {
        // Every animator changes its mind now and then, so transitions run too.
        if (frame % 30 == 0)
            for (auto* a : animators) a->SetBool(open, !a->GetBool(open));
        if (frame % 97 == 0) animators[size_t(frame) % animators.size()]->SetTrigger("Wave");
        ++frame;
        engine.Step(1.0f / 60.0f);
    }
    allocs.Report(state);
    ReportBudget(state, Micros(Clock::now() - start) / double(state.iterations()), 50.0);
    benchmark::DoNotOptimize(gSink);
}
BENCHMARK(BM_AnimatorUpdate)->Arg(100);

// About-screen style mark-up, with stray angle brackets and an invalid byte as
// a damaged file may have, repeated to about `bytes` bytes.
std::string RichTextOfSize(size_t bytes) {
    const std::string chunk =
        "<size=26>Heading</size>\nSome words of <b>bold</b> and <i>italic</i> text, "
        "<color=#FF8000>a colour</color>, a <link=\"https://a.example/page\"><u>link</u></link>, "
        "a < b > c, <<unknown>> and a bad \xC3 byte.\n";
    std::string text;
    text.reserve(bytes + chunk.size());
    while (text.size() < bytes) text += chunk;
    return text;
}

void BM_RichTextLayout(benchmark::State& state) {
    const size_t bytes = size_t(state.range(0));
    const std::string text = RichTextOfSize(bytes), tenth = RichTextOfSize(bytes / 10);
    const zelto::Rect rect{0, 0, 1000, 2000};
    zelto::LaidOutText info;
    auto layout = [&](const std::string& t) {
        return Timed([&] {
            info.parsed = zelto::ParseRichText(t, 36, zelto::Color::white(), true);
            zelto::LayoutText(info.parsed, rect, zelto::TextAlign::TopLeft, true, 1.0f, info);
            benchmark::DoNotOptimize(info.glyphs.data());
        });
    };
    auto whole = layout(text);
    const auto start = Clock::now();
    for (auto _ : state) whole(1);
    const double us = Micros(Clock::now() - start) / double(state.iterations());
    state.counters["glyphs"] = double(info.glyphs.size());
    ReportRatioLimit(state, us, MeasurePaired(state.iterations(), layout(text), layout(tenth)), 12.0);
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
}
BENCHMARK(BM_RichTextLayout)->Arg(24000)->Arg(240000)->Unit(benchmark::kMillisecond);

// A rich text of `links` links on an overlay canvas; each tap changes the
// text (so it is parsed and laid out again, as after SetText) and hits the
// last link, as the link handler does on a release.
class LinkText {
public:
    LinkText(zelto::Engine& engine, zelto::Transform& canvas, int links) {
        auto& rt = MakeRect(engine, "Links", &canvas, {0, 0}, {1000, 2000});
        mText = rt.sceneObject().Attach<zelto::RichText>();
        mText->fontSize = 12;
        // Numbers of one width, so that ten times the links is ten times the text.
        for (int k = 0; k < links; ++k) {
            const std::string n = std::to_string(1000000 + k);
            mA += "<link=https://a.example/" + n + ">L" + n + "</link> ";
        }
        mB = mA + ".";
        mText->SetText(mA);
        const zelto::LaidOutText& info = mText->laidOutText();
        const int last = info.linkCount() - 1;
        for (const zelto::GlyphInfo& g : info.glyphs)
            if (g.link == last) {
                const zelto::Vector3 world = mText->transform().toWorldMatrix().ApplyToPoint(
                    {g.box.x + g.box.width / 2, g.box.y + g.box.height / 2, 0});
                mPoint = {world.x, world.y};
                break;
            }
        mLast = last;
    }
    bool Tap() {
        mText->SetText((mFlip = !mFlip) ? mB : mA);
        return zelto::TextLinks::LinkAt(*mText, mPoint, nullptr) == mLast;
    }

private:
    zelto::RichText* mText = nullptr;
    std::string mA, mB;
    zelto::Vector2 mPoint;
    int mLast = -1;
    bool mFlip = false;
};

void BM_TextLinkTap(benchmark::State& state) {
    zelto::Engine engine;
    zelto::Screen::Of(engine).SetNaturalResolution(1080, 2400);
    auto* canvasGo = engine.CreateSceneObject("Canvas", nullptr, std::make_unique<zelto::RectTransform>());
    canvasGo->Attach<zelto::Canvas>()->UpdateRootRect();
    const int links = int(state.range(0));
    LinkText all(engine, canvasGo->transform(), links), tenth(engine, canvasGo->transform(), links / 10);
    engine.Step(1.0f / 60.0f);
    if (!all.Tap() || !tenth.Tap()) state.SkipWithError("the tap misses the last link");
    const auto start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(all.Tap());
    const double us = Micros(Clock::now() - start) / double(state.iterations());
    ReportRatioLimit(state, us,
                     MeasurePaired(state.iterations(), Timed([&] { benchmark::DoNotOptimize(all.Tap()); }),
                                   Timed([&] { benchmark::DoNotOptimize(tenth.Tap()); })),
                     12.0);
    state.counters["links"] = links;
}
BENCHMARK(BM_TextLinkTap)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

ZELTO_STATE_BEHAVIOUR(CountingBehaviour, "BenchCountingBehaviour") {}
