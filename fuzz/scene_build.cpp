// Scene files from text, built into an engine: field values, references by
// id, assets by name. The engine (and all it made) goes with each input.
#include "FuzzSupport.h"
#include "zelto/AssetStore.h"
#include "zelto/Engine.h"
#include "zelto/SceneLoader.h"
#include "zelto/SceneObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    zelto::Engine engine;
    try {
        auto doc = zelto::SceneDocument::Parse(fuzzsupport::Text(data, size), "fuzz.json",
                                               &zelto::AssetStore::Of(engine));
        (void)doc->Build(engine);
    } catch (const zelto::LoadError& e) {
        fuzzsupport::CheckMessage(e.what());
    }
    return 0;
}
