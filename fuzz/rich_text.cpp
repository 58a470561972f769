// Rich-text mark-up parsed and laid out. The first byte chooses the
// alignment, wrapping and whether mark-up is on, the second the rectangle's
// width; the rest is the text. The parse and the layout must agree on the
// characters: every glyph and link lies inside the plain text's count.
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "zelto/ui/TextLayout.h"

namespace {
[[noreturn]] void Disagree(const char* what, long a, long b) {
    std::fprintf(stderr, "fuzz: %s (%ld vs %ld)\n", what, a, b);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Setup(data, size);
    if (size < 2) return 0;
    const auto alignment = static_cast<zelto::TextAlign>(data[0] % 9);
    const bool wrap = data[0] & 0x10;
    const bool markUp = !(data[0] & 0x20);
    const float width = 8.0f * (1 + data[1]);
    const std::string_view text = fuzzsupport::Text(data + 2, size - 2);

    const zelto::ParsedText parsed = zelto::ParseRichText(text, 36, zelto::Color::white(), markUp);
    const int count = parsed.characterCount;
    if (count != zelto::CountCodePoints(parsed.plainText))
        Disagree("characterCount differs from the plain text's code points", count,
                 zelto::CountCodePoints(parsed.plainText));
    for (const zelto::TextLink& link : parsed.links)
        if (link.firstCharacter < 0 || link.characterCount < 0 || link.firstCharacter + link.characterCount > count)
            Disagree("a link outside the text", link.firstCharacter + link.characterCount, count);

    zelto::LaidOutText laid;
    zelto::LayoutText(parsed, zelto::Rect{0, 0, width, 400}, alignment, wrap, 1.0f, laid);
    for (const zelto::GlyphInfo& g : laid.glyphs) {
        if (g.index < 0 || g.index >= count) Disagree("a glyph outside the text", g.index, count);
        if (g.line < 0 || g.line >= laid.lineCount()) Disagree("a glyph on no line", g.line, laid.lineCount());
    }
    for (const zelto::TextLink& link : laid.links())
        if (link.firstCharacter < 0 || link.characterCount < 0 || link.firstCharacter + link.characterCount > count)
            Disagree("a laid-out link outside the text", link.firstCharacter + link.characterCount, count);
    return 0;
}
