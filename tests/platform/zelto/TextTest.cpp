/*
 * Compares the text helpers with literal expected strings, mostly in tables. The CASE macro stores
 * an expression's source text beside its result, and ExpectAll compares every row and prints that
 * source for the ones that differ. The calls are pure except in one test, where an engine holds
 * the chosen culture. The tables double as the format's specification, so changing a row changes
 * what callers may rely on.
 */
#include "zelto/Text.h"

#include "zelto/Engine.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {

using namespace zelto;

// The result is an owned string because the expressions return temporaries; the wanted text is a
// view, so it must refer to something longer-lived, such as a literal.
struct Case {
    const char* expression;
    std::string got;
    std::string_view want;
};
// Commas in the expression must sit inside parentheses, since the preprocessor does not treat
// braces as grouping.
#define CASE(expr, want) Case{#expr, expr, want}

void ExpectAll(std::initializer_list<Case> cases) {
    // A non-fatal check, so one wrong row does not hide the rows after it.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.expression;
}

class TextTest : public ::testing::Test {};

constexpr float kFloatNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kFloatInf = std::numeric_limits<float>::infinity();

// The text is the shortest that reads back as the same float. Plain digits are used while the
// whole part is no longer than the significant digits or 7, whichever is more: 12345678 has 8 of
// both and stays plain, while 1e7 has 8 places but one significant digit and becomes 1E+07. On the
// small side 0.0001 stays plain and 1e-5 does not. Exponents have at least two digits.
TEST_F(TextTest, FloatsPrintShortestSingleText) {
    ExpectAll({
        CASE(ToString(45.5f), "45.5"),
        CASE(ToString(10.000001f), "10.000001"),
        CASE(ToString(1.0f), "1"),
        CASE(ToString(0.1f), "0.1"),
        CASE(ToString(0.3f), "0.3"),  // as a double it would be 0.30000001192092896
        CASE(ToString(-60.0f), "-60"),
        CASE(ToString(0.0f), "0"),
        CASE(ToString(-0.0f), "-0"),
        CASE(ToString(0.0001f), "0.0001"),
        CASE(ToString(0.00012345f), "0.00012345"),
        CASE(ToString(1e-5f), "1E-05"),
        CASE(ToString(-1.5e-7f), "-1.5E-07"),
        CASE(ToString(1234567.0f), "1234567"),
        CASE(ToString(12345678.0f), "12345678"),
        CASE(ToString(1e7f), "1E+07"),
        CASE(ToString(1e10f), "1E+10"),
        CASE(ToString(123456789.0f), "1.2345679E+08"),
        CASE(ToString(std::numeric_limits<float>::max()), "3.4028235E+38"),
        CASE(ToString(std::numeric_limits<float>::denorm_min()), "1E-45"),
        CASE(ToString(kFloatNaN), "NaN"),
        CASE(ToString(kFloatInf), "\u221E"),
        CASE(ToString(-kFloatInf), "-\u221E"),
    });
}

// The same rule with 15 in place of 7: 1e14 has 15 places and is written out, 1e15 has 16 and is
// not. 0.1 + 0.2 needs all 17 digits to differ from the double nearest 0.3.
TEST_F(TextTest, DoublesPrintShortestDoubleText) {
    ExpectAll({
        CASE(ToString(0.1), "0.1"),
        CASE(ToString(0.1 + 0.2), "0.30000000000000004"),
        CASE(ToString(-1.5), "-1.5"),
        CASE(ToString(1e14), "100000000000000"),
        CASE(ToString(1e15), "1E+15"),
        CASE(ToString(1234567890123456.0), "1234567890123456"),
        CASE(ToString(123456789012345680.0), "1.2345678901234568E+17"),
        CASE(ToString(1e-5), "1E-05"),
        CASE(ToString(1e-300), "1E-300"),
        CASE(ToString(std::numeric_limits<double>::denorm_min()), "5E-324"),
        CASE(ToString(std::numeric_limits<double>::max()), "1.7976931348623157E+308"),
        CASE(ToString(std::numeric_limits<double>::quiet_NaN()), "NaN"),
    });
}

// A plain char prints as a character but an unsigned char as a number. The minimum values matter
// because their magnitude does not fit the same signed type, so negating them first would
// overflow.
TEST_F(TextTest, IntegersCharsAndBools) {
    ExpectAll({
        CASE(ToString(0), "0"),
        CASE(ToString(INT_MIN), "-2147483648"),
        CASE(ToString(1234567), "1234567"),
        CASE(ToString(LLONG_MIN), "-9223372036854775808"),
        CASE(ToString(ULLONG_MAX), "18446744073709551615"),
        CASE(ToString(static_cast<short>(-7)), "-7"),
        CASE(ToString(static_cast<unsigned char>(200)), "200"),
        CASE(ToString('x'), "x"),
        CASE(ToString(true), "True"),
        CASE(ToString(false), "False"),
    });
}

// Rounding looks at the binary value actually stored, not at the literal. 0.125 is stored exactly,
// so it is a true tie and goes to 0.13, while 1.005f is stored slightly below and gives 1.00. The
// sign survives rounding to zero, as in -0.00, and a negative digit count acts as 0.
TEST_F(TextTest, FixedRoundsHalfAwayFromZeroOnTheExactValue) {
    ExpectAll({
        CASE(ToStringF2(0.125f), "0.13"),
        CASE(ToStringF2(-0.125f), "-0.13"),
        CASE(ToStringF2(2.675f), "2.67"),  // 2.675f is just below 2.675
        CASE(ToStringF2(1.005f), "1.00"),
        CASE(ToStringF2(999.996f), "1000.00"),
        CASE(ToStringF2(1.0f), "1.00"),
        CASE(ToStringF2(0.0f), "0.00"),
        CASE(ToStringF2(-0.001f), "-0.00"),
        CASE(ToStringF2(kFloatNaN), "NaN"),
        CASE(ToStringF2(-kFloatInf), "-\u221E"),
        CASE(ToStringFixed(-0.0, 1), "-0.0"),
        CASE(ToStringFixed(2.5, 0), "3"),
        CASE(ToStringFixed(-2.5, 0), "-3"),
        CASE(ToStringFixed(0.5, 0), "1"),
        CASE(ToStringFixed(0.1, 20), "0.10000000000000000555"),
        CASE(ToStringFixed(1e20, 1), "100000000000000000000.0"),
        CASE(ToStringFixed(std::numeric_limits<double>::denorm_min(), 3), "0.000"),
        CASE(ToStringFixed(1.25, -3), "1"),
    });
}

TEST_F(TextTest, CultureSetsTheDecimalSeparator) {
    const Culture* pt = Culture::Find("pt-BR");
    // Fatal, because the pointer is dereferenced in the rows below.
    ASSERT_NE(pt, nullptr);
    EXPECT_EQ(pt->name(), "pt-BR");
    // Only the decimal separator differs; no digit grouping appears. Format takes the culture
    // first, the other functions take it last.
    ExpectAll({
        CASE(ToString(45.5f, *pt), "45,5"),
        CASE(ToString(0.0001, *pt), "0,0001"),
        CASE(ToString(123456789.0f, *pt), "1,2345679E+08"),
        CASE(ToStringF2(0.125f, *pt), "0,13"),
        CASE(ToStringFixed(3.0, 0, *pt), "3"),
        CASE(Format(*pt, "{0} {1:F1} {2}", 1.5, 7, 0.25f), "1,5 7,0 0,25"),
        // Without a culture: en-US, whatever an engine chose.
        CASE(ToString(45.5f), "45.5"),
        CASE(Format("{0:F1}", 7), "7.0"),
    });
    // Lookup ignores case and yields the same object, so cultures can be compared by address.
    EXPECT_EQ(Culture::Find("PT-br"), pt);
    EXPECT_EQ(Culture::Find("xx-XX"), nullptr);
    EXPECT_EQ(Culture::Default().name(), "en-US");
    EXPECT_EQ(Culture::Default().decimalSeparator(), '.');
}

TEST_F(TextTest, AnEngineFormatsWithTheCultureItsSettingsChose) {
    Engine engine;
    // An engine with no choice made shares the default object itself, not an equal one.
    EXPECT_EQ(&Culture::Of(engine), &Culture::Default());
    EXPECT_TRUE(Culture::TrySet(engine, "PT-br"));
    EXPECT_EQ(ToStringF2(0.5f, Culture::Of(engine)), "0,50");
    // An unknown name falls back to en-US.
    EXPECT_FALSE(Culture::TrySet(engine, "xx-XX"));
    // The failed call replaces the earlier pt-BR choice; it does not leave it in place.
    EXPECT_EQ(Culture::Of(engine).name(), "en-US");
}

}  // namespace

namespace texttest {
// A type outside the library, used to show that Format picks up a ToString declared in the
// argument's own namespace.
struct Vec2 {
    float x, y;
};
// The qualification is required: an unqualified call would find this function first, which hides
// the library's overloads, and a float does not convert to Vec2.
std::string ToString(const Vec2& v) { return "(" + zelto::ToString(v.x) + ", " + zelto::ToString(v.y) + ")"; }
}  // namespace texttest

namespace {

TEST_F(TextTest, FormatReplacesPlaceholders) {
    const std::string name = "TrackedOnly";
    // A null C string formats as empty text, so it may be passed without a check.
    const char* none = nullptr;
    // F without a number means two decimals, the letter's case is ignored, and text arguments
    // ignore it. A positive width aligns right, a negative one left, and a longer value is never
    // cut. Width counts characters, not bytes: the infinity sign takes three bytes but still gets
    // two spaces in a width of 3.
    ExpectAll({
        CASE(Format("Target status: {0} {1} -- {2}", name, 3, 45.5f), "Target status: TrackedOnly 3 -- 45.5"),
        CASE(Format("{1}{0}{1}", "a", std::string_view("b")), "bab"),
        CASE(Format("{0} {1} {2} {3}", true, 'c', 2u, -0.0), "True c 2 -0"),
        CASE(Format("[{0}]", none), "[]"),
        CASE(Format("{0:F2} {1:F0} {2:f3} {3:F}", 0.125f, 2.5, 5, 1.0), "0.13 3 5.000 1.00"),
        CASE(Format("{0:F2}", "text"), "text"),
        CASE(Format("[{0,5}] [{0,-5}] [{1,3}]", 42, -12345.5), "[   42] [42   ] [-12345.5]"),
        CASE(Format("[{0,3}]", kFloatInf), "[  \u221E]"),
        CASE(Format("at {0}", texttest::Vec2{1.5f, -2.0f}), "at (1.5, -2)"),
        CASE(Format("no placeholders"), "no placeholders"),
    });
}

// Doubled braces become single ones, so {{{0}}} is an escaped brace around a real placeholder
// while {{0}} contains none. Anything malformed, out of range or with an unknown format is copied
// unchanged, so a bad pattern stays visible in the output.
TEST_F(TextTest, FormatKeepsBracesAndBadPlaceholdersAsText) {
    ExpectAll({
        CASE(Format("{{{0}}}", 7), "{7}"),
        CASE(Format("{{0}}", 7), "{0}"),
        CASE(Format("{3} and {0}", 1), "{3} and 1"),
        CASE(Format("{0}"), "{0}"),
        CASE(Format("{x} {} {-1}", 1), "{x} {} {-1}"),
        CASE(Format("{0", 1), "{0"),
        CASE(Format("a } b", 1), "a } b"),
        CASE(Format("{0:X4} {0:Fx}", 10), "{0:X4} {0:Fx}"),
        CASE(Format("{0,x}", 1), "{0,x}"),
        CASE(Format("{1234567}", 1), "{1234567}"),
        CASE(Format("[{0,1001}] [{0,-999999}]", 1), "[{0,1001}] [{0,-999999}]"),
    });
}

// A pattern cannot make the formatter build more than its own length plus the
// documented limit: wide pads past the width limit are bad placeholders, and
// once the placeholders have added the most they may, the rest stay as written.
TEST_F(TextTest, FormatBoundsWidthsAndTheOutputsSize) {
    const std::string widest = Format("{0,1000}|{0,-1000}", "x");
    // One character padded to 1000 leaves 999 spaces, before it or after it depending on the sign.
    EXPECT_EQ(widest, std::string(999, ' ') + "x|x" + std::string(999, ' '));
    EXPECT_EQ(Format("{0,1001}", "x"), "{0,1001}");

    std::string pattern;
    // The ten extra placeholders guarantee that some remain unexpanded, whatever the limit's
    // value.
    const size_t repeats = kMaxFormatExpansion / 1000 + 10;  // asks for more than the limit
    for (size_t k = 0; k < repeats; ++k) pattern += "{0,1000}";
    const std::string out = Format(pattern, 7);
    EXPECT_LE(out.size(), pattern.size() + kMaxFormatExpansion);
    const size_t filled = kMaxFormatExpansion / 1000;  // placeholders that fit
    EXPECT_EQ(out.substr(0, 1000), std::string(999, ' ') + "7");
    // Each expanded placeholder yields exactly 1000 characters, so the first one left as written
    // begins at filled * 1000.
    EXPECT_EQ(out.substr(filled * 1000, 8), "{0,1000}");
    // 8 is the length of the placeholder text itself.
    EXPECT_EQ(out.size(), filled * 1000 + (repeats - filled) * 8);

    // Long values count against the same limit as padding does.
    const std::string big(kMaxFormatExpansion / 2 + 1, 'v');
    // The value is just over half the limit, so one copy fits and a second would exceed it.
    EXPECT_EQ(Format("{0}-{0}-{0}", big), big + "-{0}-{0}");
}

// Replace scans left to right without overlap, so "aaa" loses its first pair and keeps the last
// letter, and an empty search text changes nothing. Case conversion touches ASCII letters only;
// the two bytes of the accented letter pass through.
TEST_F(TextTest, StringHelpers) {
    ExpectAll({
        CASE(Replace("a.b.c", ".", "::"), "a::b::c"),
        CASE(Replace("aaa", "aa", "b"), "ba"),
        CASE(Replace("abc", "", "x"), "abc"),
        CASE(Trim(" \t x y \r\n"), "x y"),
        CASE(Trim(" \t"), ""),
        CASE(ToUpper("Ab-z\xC3\xA9"), "AB-Z\xC3\xA9"),
        CASE(ToLower("Ab-Z"), "ab-z"),
        CASE(Join({"a", "", "b"}, ", "), "a, , b"),
        CASE(Join({}, ","), ""),
    });
    // Empty pieces are kept, including one after a trailing separator, so the result has one more
    // piece than there are separators; an empty input gives one empty piece.
    EXPECT_EQ(Split("a,,b,", ','), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(Split("", ','), (std::vector<std::string>{""}));
    EXPECT_TRUE(StartsWith("Target", "Tar"));
    EXPECT_FALSE(StartsWith("Ta", "Tar"));
    EXPECT_TRUE(EndsWith("file.json", ".json"));
    EXPECT_FALSE(EndsWith("json", ".json"));
}

}  // namespace
