// The video player on the shipped clip: one frame of the engine at the
// clip's own frame rate, in which the player decodes the next picture and
// converts it into its texture. The budget is a tenth of that frame's time
// (at 60 frames a second, 1667 us), on one core (the decoder runs one thread).

#include <benchmark/benchmark.h>

#include "Figures.h"
#include "zelto/AssetStore.h"
#include "zelto/Engine.h"
#include "zelto/render/Material.h"
#include "zelto/render/MeshRenderer.h"
#include "zelto/render/Texture.h"
#include "zelto/video/VideoPlayer.h"

namespace {

using namespace benchsupport;

void BM_VideoDecode(benchmark::State& state) {
    zelto::Engine engine;
    auto* go = engine.CreateSceneObject("VideoPlane");
    go->Attach<zelto::MeshRenderer>()->SetSlotMaterial(std::make_shared<zelto::Material>(nullptr));
    auto* player = go->Attach<zelto::VideoPlayer>();
    player->ClipFile = "video/korvamo-demo.mkv";
    player->Loop = true;  // the clip starts over, so every frame decodes a picture
    engine.Step(0);
    const zelto::VideoClipFacts* clip = player->clipFacts();
    if (!clip) {
        state.SkipWithError(("the clip did not open: " + player->lastError()).c_str());
        return;
    }
    const float frameTime = float(1.0 / clip->frameRate);
    player->Play();
    for (int i = 0; i < 10; ++i) engine.Step(frameTime);  // warm: the decoder's buffers are made

    const int64_t before = player->frameTexture()->applyCount();
    AllocationsPerFrame allocs;
    const auto start = Clock::now();
    for (auto _ : state) engine.Step(frameTime);
    const double us = Micros(Clock::now() - start) / double(state.iterations());
    allocs.Report(state);
    const double pictures = double(player->frameTexture()->applyCount() - before);
    if (pictures < double(state.iterations()) * 0.99) state.SkipWithError("frames went by without a picture");
    ReportBudget(state, us, 0.1 * 1e6 / clip->frameRate);
    state.counters["pictures_per_frame"] = pictures / double(state.iterations());
}
BENCHMARK(BM_VideoDecode);

}  // namespace
