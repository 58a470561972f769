// Sprite assets (assets/sprites/NAME.json) loaded through a store.
#include "AssetHarness.h"
#include "zelto/render/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::LoadAsset<zelto::Sprite>("sprites", data, size);
    return 0;
}
