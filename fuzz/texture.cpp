// Texture assets (assets/textures/NAME.json) loaded through a store.
#include "AssetHarness.h"
#include "zelto/render/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::LoadAsset<zelto::PixelTexture>("textures", data, size);
    return 0;
}
