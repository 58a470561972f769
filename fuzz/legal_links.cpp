// The legal-link settings (a file only, so written to the scratch folder
// first); the addresses end up inside the about screens' mark-up, so the
// block they make is parsed as rich text too.
#include "FuzzSupport.h"
#include "framework/AboutScreenInfo.h"
#include "zelto/Math.h"
#include "zelto/ui/TextLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    const auto file = fuzzsupport::WriteScratch("legal-links.json", fuzzsupport::Text(data, size));
    AboutScreenInfo::RuntimeFacts facts;
    facts.links = LegalLinks::Load(file);
    auto links = [](const AboutScreenInfo::RuntimeFacts& f) {
        return zelto::ParseRichText(AboutScreenInfo::BuildRuntimeInfo(f), 36, zelto::Color::white(), true).links;
    };
    static const size_t shipped = [&] {
        AboutScreenInfo::RuntimeFacts defaults;
        defaults.links = LegalLinks::Defaults();
        return links(defaults).size();
    }();
    // Whatever the file said, the block has the same links, each one of the file's four addresses.
    const auto made = links(facts);
    if (made.size() != shipped) __builtin_trap();
    for (const zelto::TextLink& l : made)
        if (l.address() != facts.links.developerAgreement && l.address() != facts.links.privacyPolicy &&
            l.address() != facts.links.termsOfUse && l.address() != facts.links.statistics)
            __builtin_trap();
    return 0;
}
