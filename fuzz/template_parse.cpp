// Template files from text, with the templates they place opened.
#include "FuzzSupport.h"
#include "zelto/AssetStore.h"
#include "zelto/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    static zelto::AssetStore templates;
    try {
        auto t = zelto::Template::FromText(fuzzsupport::Text(data, size), "FuzzTemplate");
        (void)t->document(&templates).Describe();
    } catch (const zelto::LoadError& e) {
        fuzzsupport::CheckMessage(e.what());
    }
    return 0;
}
