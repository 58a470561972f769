#include "zelto/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelto/Text.h"
#include "zelto/ui/TextLayout.h"

namespace {

using namespace zelto;

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD as UTF-8

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::vector<uint32_t> codePoints;  // as decoded, one U+FFFD per bad subpart
};

// Each invalid byte, or each cut-short start of a sequence, is one U+FFFD.
const std::vector<Utf8Case>& Cases() {
    static const std::vector<Utf8Case> cases = {
        {"plain ASCII", "ab", {'a', 'b'}},
        {"valid 2, 3 and 4 bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE9, 0x20AC, 0x1F600}},
        {"the real U+FFFD", kBad, {0xFFFD}},
        {"lone continuation", "a\x80" "b", {'a', 0xFFFD, 'b'}},
        {"three continuations", "\x80\xBF\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"truncated 2-byte at the end", "a\xC3", {'a', 0xFFFD}},
        {"truncated 2-byte before ASCII", "\xC3" "a", {0xFFFD, 'a'}},
        {"truncated 3-byte (1 of 2 continuations)", "\xE2\x82" "a", {0xFFFD, 'a'}},
        {"truncated 3-byte at the end", "\xE2", {0xFFFD}},
        {"truncated 4-byte (2 of 3 continuations)", "\xF0\x9F\x98" "a", {0xFFFD, 'a'}},
        {"truncated 4-byte then a valid one", "\xF0\x9F\xC3\xA9", {0xFFFD, 0xE9}},
        {"overlong 2-byte (C0, C1)", "\xC0\xAF\xC1\xBF", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"overlong 3-byte", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"overlong 4-byte", "\xF0\x8F\xBF\xBF", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"high surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"low surrogate", "\xED\xBF\xBF", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"last before the surrogates", "\xED\x9F\xBF", {0xD7FF}},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"past U+10FFFF (F4 90)", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"lead F5", "\xF5\x80\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"bytes FE and FF", "\xFE\xFF", {0xFFFD, 0xFFFD}},
        {"old 5-byte form", "\xF8\x88\x80\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    };
    return cases;
}

std::string Repaired(const Utf8Case& c) {
    std::string out;
    for (uint32_t cp : c.codePoints) AppendUtf8(out, cp);
    return out;
}

TEST(Utf8, EachBadSubpartDecodesAsOneReplacementCharacter) {
    for (const Utf8Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> got;
        for (size_t i = 0; i < c.bytes.size();) got.push_back(NextCodePoint(c.bytes, i));
        EXPECT_EQ(got, c.codePoints);
        EXPECT_EQ(CountCodePoints(c.bytes), int(c.codePoints.size()));
        EXPECT_EQ(ToValidUtf8(c.bytes), Repaired(c));
        // Valid exactly when repairing changes nothing.
        EXPECT_EQ(IsValidUtf8(c.bytes), Repaired(c) == c.bytes);
        // Repaired text is valid: it reads back as itself.
        EXPECT_EQ(ToValidUtf8(ToValidUtf8(c.bytes)), ToValidUtf8(c.bytes));
    }
}

// Mark-up, layout and the formatter's padding count the same characters, also
// when a tag splits a sequence in two (each half is then bad on its own).
TEST(Utf8, MarkupLayoutAndFormatterAgreeOnTheCount) {
    for (const Utf8Case& c : Cases()) {
        for (const std::string& text : {c.bytes, "<b>" + c.bytes + "</b>", "<link=x>" + c.bytes + "</link>"}) {
            SCOPED_TRACE(testing::Message() << c.name << " in " << testing::PrintToString(text));
            const int want = int(c.codePoints.size());
            ParsedText parsed = ParseRichText(text, 20, Color::white(), true);
            EXPECT_EQ(parsed.characterCount, want);
            EXPECT_EQ(parsed.plainText, Repaired(c));
            LaidOutText info;
            LayoutText(parsed, Rect{0, 0, 1000, 100}, TextAlign::TopLeft, false, 1.0f, info);
            EXPECT_EQ(int(info.glyphs.size()), want);
            if (!info.glyphs.empty()) {
                EXPECT_EQ(info.glyphs.back().index, want - 1);
            }
            if (!parsed.links.empty()) {
                EXPECT_EQ(parsed.links[0].characterCount, want);
            }
            // Padded to 30 characters, the value takes 30 - want spaces.
            EXPECT_EQ(Format("{0,30}", c.bytes), std::string(size_t(30 - want), ' ') + c.bytes);
        }
    }
    // A 3-byte sequence split by a tag: two bad halves, everywhere.
    ParsedText split = ParseRichText("\xE2\x82<b>\xAC</b>", 20, Color::white(), true);
    EXPECT_EQ(split.characterCount, 2);
    LaidOutText info;
    LayoutText(split, Rect{0, 0, 1000, 100}, TextAlign::TopLeft, false, 1.0f, info);
    EXPECT_EQ(info.glyphs.size(), 2u);
    EXPECT_EQ(split.plainText, kBad + kBad);
}

}  // namespace
