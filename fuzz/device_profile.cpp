// Device profiles, read and applied to an engine.
#include "FuzzSupport.h"
#include "zelto/DataFile.h"
#include "zelto/DeviceProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    try {
        auto profile = zelto::DeviceProfile::Parse(zelto::ParseJsonText(fuzzsupport::Text(data, size), "fuzz.json"),
                                                   "fuzz.json");
        // The engine is made only once Parse has succeeded, so text that is refused goes straight
        // to the handler without the cost of building an engine for it.
        zelto::Engine engine;
        profile.ApplyTo(engine);
    } catch (const zelto::LoadError& e) {
        fuzzsupport::CheckMessage(e.what());
    }
    return 0;
}
