// Material assets (assets/materials/NAME.json) loaded through a store.
#include "AssetHarness.h"
#include "zelto/render/Material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::LoadAsset<zelto::Material>("materials", data, size);
    return 0;
}
