// The channel settings: an assets folder in the scratch folder whose
// settings/channels.json is the input, asked for every channel key.
#include "FuzzSupport.h"
#include "shell/ChannelLink.h"
#include "zelto/AssetStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    fuzzsupport::WriteScratch("channels/settings/channels.json", fuzzsupport::Text(data, size));
    zelto::Engine engine;
    zelto::AssetStore::Of(engine).SetRoot(fuzzsupport::ScratchDir() / "channels");
    for (const char* key : {"catalogo", "loja", "facebook", "youtube", "instagram", "whatsapp", ""})
        (void)ChannelLink::AddressOf(engine, key);
    return 0;
}
