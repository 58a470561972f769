// Image-target databases (the binary file of korvamo-make-target-db).
#include "FuzzSupport.h"
#include "trekora/live/vision/ImageTargetDatabase.h"
#include "zelto/TypeRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    try {
        const auto db = trekora::ImageTargetDatabase::Parse(fuzzsupport::Text(data, size), "fuzz.targets");
        // What reads back is written back to the same bytes.
        if (db.Serialize() != fuzzsupport::Text(data, size)) __builtin_trap();
    } catch (const zelto::LoadError& e) {
        fuzzsupport::CheckMessage(e.what());
    }
    return 0;
}
