// Scripted input timelines (JSON Lines).
#include "FuzzSupport.h"
#include "zelto/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    try {
        auto script = zelto::InputScript::Parse(fuzzsupport::Text(data, size), "fuzz.jsonl");
        (void)script->events().size();
    } catch (const zelto::LoadError& e) {
        // Only LoadError counts as a refusal of the input; any other exception leaves the function
        // uncaught and stops the fuzzer.
        fuzzsupport::CheckMessage(e.what());
    }
    return 0;
}
