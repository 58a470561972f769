// Template files from text, built into an engine.
#include "FuzzSupport.h"
#include "zelto/AssetStore.h"
#include "zelto/Engine.h"
#include "zelto/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    // Declared outside the try block so that it outlives t, whose document is opened with this
    // engine's asset store and then built into the engine.
    zelto::Engine engine;
    try {
        auto t = zelto::Template::FromText(fuzzsupport::Text(data, size), "FuzzTemplate");
        (void)t->document(&zelto::AssetStore::Of(engine)).Build(engine);
    } catch (const zelto::LoadError& e) {
        fuzzsupport::CheckMessage(e.what());
    }
    return 0;
}
