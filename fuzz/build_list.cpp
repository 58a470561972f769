// The build list (a file only, so written to the scratch folder first).
#include "FuzzSupport.h"
#include "zelto/Engine.h"
#include "zelto/SceneManager.h"
#include "zelto/TypeRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    const auto file = fuzzsupport::WriteScratch("build.json", fuzzsupport::Text(data, size));
    zelto::Engine engine;
    auto& scenes = zelto::SceneManager::Of(engine);
    try {
        scenes.LoadBuildList(file);
        for (int i = 0; i < scenes.buildSceneCount(); ++i) (void)scenes.ScenePathAt(i);
    } catch (const zelto::LoadError& e) {
        fuzzsupport::CheckMessage(e.what());
    }
    return 0;
}
