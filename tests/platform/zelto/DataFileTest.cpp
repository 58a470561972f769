// The strict JSON reading every data file goes through, and the checked
// number conversions and short quotes its messages use.

#include <gtest/gtest.h>

#include <string>

#include "zelto/DataFile.h"

namespace {

using zelto::ParseJsonText;

// Gives the message of a refused text, or an empty string when it reads. An exception of another
// type is not caught and fails the test that called.
std::string ErrorOf(const std::string& text) {
    try {
        ParseJsonText(text, "f.json");
    } catch (const zelto::LoadError& e) {
        return e.what();
    }
    return "";
}

TEST(StrictJson, RefusesWhatIsNotPlainJsonAndSaysWhere) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // "" reads
    };
    const Case cases[] = {
        {"two-byte letter", "[\"\xC3\xA9\"]", ""},
        {"four-byte symbol", "[\"\xF0\x9F\x98\x80\"]", ""},
        {"escaped surrogate pair", R"(["\ud83d\ude00"])", ""},
        {"lone continuation byte", "[\"\x80\"]", "f.json:1:3: syntax error: invalid UTF-8 in a string"},
        {"cut two-byte sequence", "[\"\xC3\"]", "invalid UTF-8"},
        {"cut three-byte sequence", "[\"\xE2\x82\"]", "invalid UTF-8"},
        {"overlong slash", "[\"\xC0\xAF\"]", "invalid UTF-8"},
        {"overlong three-byte", "[\"\xE0\x80\xAF\"]", "invalid UTF-8"},
        {"encoded surrogate", "[\"\xED\xA0\x80\"]", "invalid UTF-8"},
        {"past U+10FFFF", "[\"\xF4\x90\x80\x80\"]", "invalid UTF-8"},
        {"invalid byte after an escape", "[\"\\n\xFF\"]", "f.json:1:5: syntax error: invalid UTF-8 in a string"},
        {"a key twice", "{\"a\": 1,\n \"a\": 2}", "f.json:2:2: syntax error: key 'a' appears twice in one object"},
        {"a key twice, once escaped", R"({"a": 1, "\u0061": 2})", "key 'a' appears twice"},
        {"the same key in sibling objects", R"([{"a": 1}, {"a": 2}])", ""},
        {"the same key inside and outside", R"({"a": {"a": 1}})", ""},
        {"a key twice in a wide object",
         [] {
             // Builds k0 to k39 and then k3 again, so the repeat is far from its first use and the
             // check has to hold for an object with many keys.
             std::string s = "{";
             for (int i = 0; i < 40; ++i) s += "\"k" + std::to_string(i) + "\": 0, ";
             return s + "\"k3\": 1}";
         }(),
         "key 'k3' appears twice"},
        {"nested as deep as allowed", std::string(256, '[') + std::string(256, ']'), ""},
        {"nested deeper", std::string(257, '[') + std::string(257, ']'), "nested more than 256 deep"},
        {"beyond a double", "[1e400]", "f.json:1:2: syntax error: number 1e400 is out of range"},
        {"below the smallest double", "[1e-400]", ""},
        {"not a number", "[NaN]", "number NaN is not finite"},
        {"text after the value", "{} {}", "text after the end of the value"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.text);
        // Compared for equality, because searching for an empty text would succeed in any message.
        if (*c.error == '\0')
            EXPECT_EQ(error, "") << c.name;
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

// The number has 100001 digits. The message may quote only a short piece of it, so its whole
// length stays under 200.
TEST(StrictJson, AHugeNumberIsQuotedShort) {
    const std::string error = ErrorOf("[1" + std::string(100000, '0') + "]");
    EXPECT_NE(error.find("is out of range"), std::string::npos);
    EXPECT_LT(error.size(), 200u) << error.substr(0, 300);
}

// The limit counts the bytes of the quoted text, and the three dots come on top of it. Very deep
// and very wide values are included because the excerpt must cope with them as well.
TEST(ValueExcerpt, QuotesAtMostTheLimitWhateverTheValue) {
    EXPECT_EQ(zelto::ValueExcerpt(nlohmann::json::parse(R"({"a": [1, 2.5, "x"], "b": null})")),
              R"({"a":[1,2.5,"x"],"b":null})");
    // The opening quote and nine letters make up the 10.
    EXPECT_EQ(zelto::ValueExcerpt(nlohmann::json(std::string(1000, 'x')), 10), "\"xxxxxxxxx...");
    nlohmann::json deep = 0;
    // The inner value is moved into its new array; copying it would repeat the whole nest on each
    // of the 100000 rounds.
    for (int i = 0; i < 100000; ++i) deep = nlohmann::json::array({std::move(deep)});
    EXPECT_EQ(zelto::ValueExcerpt(deep, 8), "[[[[[[[[...");
    nlohmann::json wide = nlohmann::json::array();
    for (int i = 0; i < 100000; ++i) wide.push_back(i);
    // One bracket, six digits and five commas make 12.
    EXPECT_EQ(zelto::ValueExcerpt(wide, 12), "[0,1,2,3,4,5...");
    // Cut on a character boundary, never inside a UTF-8 sequence.
    EXPECT_EQ(zelto::ValueExcerpt(nlohmann::json("\xC3\xA9\xC3\xA9\xC3\xA9"), 4), "\"\xC3\xA9...");
}

// Converting a value that does not fit is undefined or wraps in C++, so the readers must refuse it
// first and return a message; an empty message means it converted.
TEST(CheckedNumbers, RangeIsCheckedBeforeConversion) {
    struct Case {
        const char* json;
        const char* floatError;  // "" converts
        const char* intError;
    };
    // 3e2 is written with an exponent but is whole, so it converts to an int. 3e38 fits a float
    // and not an int, and 1e39 fits neither. 18446744073709551615 is 2^64 - 1, which would turn
    // into -1 if it were made signed before the check.
    const Case cases[] = {
        {"12", "", ""},
        {"-3.5", "", "expected a whole number, got -3.5"},
        {"3e2", "", ""},
        {"3e38", "", "3e+38 is out of range (-2147483648 to 2147483647)"},
        {"1e39", "1e+39 is out of range for a float (at most about 3.4e38)", "is out of range"},
        {"2147483647", "", ""},
        {"2147483648", "", "2147483648 is out of range (-2147483648 to 2147483647)"},
        {"-2147483649", "", "-2147483649 is out of range (-2147483648 to 2147483647)"},
        {"18446744073709551615", "", "is out of range"},
        {"\"7\"", "expected a number, got \"7\"", "expected a whole number, got \"7\""},
        {"null", "expected a number, got null", "expected a whole number, got null"},
    };
    for (const Case& c : cases) {
        // The value is copied out of the array, because the parsed document is a temporary that
        // ends with this statement.
        const auto v = ParseJsonText(std::string("[") + c.json + "]", "n")[0];
        float f = 0;
        int i = 0;
        EXPECT_EQ(zelto::ReadFloat(v, f), c.floatError) << c.json;
        const std::string intError = zelto::ReadInt(v, i);
        if (*c.intError == '\0')
            EXPECT_EQ(intError, "") << c.json;
        else
            EXPECT_NE(intError.find(c.intError), std::string::npos) << c.json << ": " << intError;
    }
    int byte = 0;
    // The caller can narrow the range, and both ends belong to it: 256 is refused and 255 passes.
    EXPECT_EQ(zelto::ReadInt(nlohmann::json(256), byte, 0, 255), "256 is out of range (0 to 255)");
    EXPECT_EQ(zelto::ReadInt(nlohmann::json(255), byte, 0, 255), "");
    EXPECT_EQ(byte, 255);
}

// Exact multiples of a binary unit are shown in that unit, while 1000 is below 1024 and stays in
// bytes.
TEST(ByteSizeText, ReadsAsPeopleWriteSizes) {
    EXPECT_EQ(zelto::ByteSizeText(64ull << 20), "64 MiB");
    EXPECT_EQ(zelto::ByteSizeText(1ull << 30), "1 GiB");
    EXPECT_EQ(zelto::ByteSizeText(1), "1 byte");
    EXPECT_EQ(zelto::ByteSizeText(1000), "1000 bytes");
}

}  // namespace
