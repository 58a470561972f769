// Recorded AR sessions, with one extra timeline entry kind as the app's parts
// register them.
#include "FuzzSupport.h"
#include "trekora/Session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    static const trekora::EntryKinds kinds{"marker"};
    try {
        auto s = trekora::Session::Parse(fuzzsupport::Text(data, size), "fuzz.json", kinds);
        (void)s->slotCount();
    } catch (const trekora::SessionError& e) {
        fuzzsupport::CheckMessage(e.what());
    }
    return 0;
}
