// AnimatorGraph assets (assets/animators/NAME.json) loaded through a store.
#include "AssetHarness.h"
#include "zelto/anim/AnimatorGraph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::LoadAsset<zelto::AnimatorGraph>("animators", data, size);
    return 0;
}
