// The app settings; the reader takes a file only, so the input is written to
// this process's scratch folder first.
#include "FuzzSupport.h"
#include "zelto/Application.h"
#include "zelto/TypeRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    static const auto file = fuzzsupport::WriteScratch("app.json", "");
    fuzzsupport::WriteScratch("app.json", fuzzsupport::Text(data, size));
    try {
        auto settings = zelto::AppSettings::Load(file);
        (void)settings.DataFolderName();
    } catch (const zelto::LoadError& e) {
        fuzzsupport::CheckMessage(e.what());
    }
    return 0;
}
