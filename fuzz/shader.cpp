// Shader assets (assets/shaders/NAME.json) loaded through a store.
#include "AssetHarness.h"
#include "zelto/render/Shader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::LoadAsset<zelto::Shader>("shaders", data, size);
    return 0;
}
