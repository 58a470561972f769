// Scene files from text: the syntax, keys, type and field names, placed
// templates (looked up in the source tree's assets).
#include "FuzzSupport.h"
#include "zelto/AssetStore.h"
#include "zelto/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    static zelto::AssetStore templates;  // caches the shipped templates across inputs
    try {
        auto doc = zelto::SceneDocument::Parse(fuzzsupport::Text(data, size), "fuzz.json", &templates);
        (void)doc->Describe();
    } catch (const zelto::LoadError& e) {
        fuzzsupport::CheckMessage(e.what());
    }
    return 0;
}
