/*
 * Reads strict JSON from a text in one forward pass, with mPos as the shared place that each
 * reading method moves past what it took. Value picks the reader by the first character and calls
 * itself for members and elements, building a tree; Document does this for a text that must hold a
 * single value. A failure throws and ends the read, so no method returns after Fail. The key sets
 * find repeated keys, with one set for each level of open objects.
 */
#include "zelto/JsonReader.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "zelto/Utf8.h"

namespace zelto {

namespace {

// Each entry is exact as a double, and 1e22 is the last power of ten for which that holds. Number
// uses the size of its scale as the index, so its limit of 22 must match this table.
constexpr double POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr size_t KEY_SET_SWITCH = 16;  // keys scanned in place before a hash set takes over

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A zero character stands for the end of the text, and control characters are named because
// printing them would garble the message.
std::string Describe(char c) {
    if (c == '\0') return "the end of the file";
    if (static_cast<unsigned char>(c) < 0x20) return "a control character";
    return std::string("'") + c + "'";
}

// The length of the well-formed UTF-8 sequence at text[at], or 0 when it is
// not one; the shared decoder reads every bad subpart as U+FFFD.
size_t Utf8Length(std::string_view text, size_t at) {
    size_t next = at;
    // A text may hold a real U+FFFD, whose bytes are EF BF BD; only a replacement that is not
    // spelled so marks bad input.
    if (NextCodePoint(text, next) == kReplacementCharacter && text.substr(at, 3) != "\xEF\xBF\xBD") return 0;
    return next - at;
}

}  // namespace

void JsonReader::LineColumn(size_t offset, int& line, int& column) const {
    line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset && i < mText.size(); ++i)
        if (mText[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    column = static_cast<int>(offset - lineStart) + 1;
}

void JsonReader::FailUnexpected(const char* expected) {
    Fail(std::string("expected ") + expected + ", found " + Describe(Peek()));
}

void JsonReader::Expect(char c) {
    if (Peek() != c) {
        char want[] = {'\'', c, '\'', '\0'};
        FailUnexpected(want);
    }
    ++mPos;
}

// Returns a view into the source text when the string has no escapes, else a view into `scratch`.
// The result holds only while both stay unchanged, so a caller that keeps it must copy it.
std::string_view JsonReader::String(std::string& scratch) {
    if (Peek() != '"') FailUnexpected("a string");
    size_t start = ++mPos;
    // Fast path: no escapes.
    while (mPos < mText.size()) {
        char c = mText[mPos];
        // The length is taken before mPos steps over the closing quote.
        if (c == '"') return mText.substr(start, mPos++ - start);
        if (c == '\\') break;
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20) Fail("control character in a string");
        if (u >= 0x80) {
            const size_t n = Utf8Length(mText, mPos);
            if (n == 0) Fail("invalid UTF-8 in a string");
            mPos += n;
            continue;
        }
        ++mPos;
    }
    // The first backslash ends the fast path. What was read so far is copied, and the loop below
    // goes on at that backslash.
    scratch.assign(mText.data() + start, mPos - start);
    while (mPos < mText.size()) {
        // mPos is already past `c` from here on, so errors about `c` point to mPos - 1.
        char c = mText[mPos++];
        if (c == '"') return scratch;
        if (static_cast<unsigned char>(c) < 0x20) FailAt(mPos - 1, "control character in a string");
        if (static_cast<unsigned char>(c) >= 0x80) {
            const size_t n = Utf8Length(mText, mPos - 1);
            if (n == 0) FailAt(mPos - 1, "invalid UTF-8 in a string");
            scratch.append(mText.data() + mPos - 1, n);
            // One byte of the sequence was taken above, so only the rest is skipped.
            mPos += n - 1;
            continue;
        }
        if (c != '\\') {
            scratch += c;
            continue;
        }
        if (mPos >= mText.size()) break;
        char e = mText[mPos++];
        switch (e) {
            case '"': scratch += '"'; break;
            case '\\': scratch += '\\'; break;
            case '/': scratch += '/'; break;
            case 'b': scratch += '\b'; break;
            case 'f': scratch += '\f'; break;
            case 'n': scratch += '\n'; break;
            case 'r': scratch += '\r'; break;
            case 't': scratch += '\t'; break;
            case 'u': {
                auto hex4 = [&](uint32_t& v) {
                    if (mPos + 4 > mText.size()) Fail("short \\u escape");
                    auto r = std::from_chars(mText.data() + mPos, mText.data() + mPos + 4, v, 16);
                    // from_chars stops at the first character that is no hex digit, so anything
                    // short of four digits leaves the pointer early.
                    if (r.ptr != mText.data() + mPos + 4) Fail("bad \\u escape");
                    mPos += 4;
                };
                uint32_t cp = 0;
                hex4(cp);
                if (cp >= 0xD800 && cp < 0xDC00) {
                    if (mPos + 2 > mText.size() || mText[mPos] != '\\' || mText[mPos + 1] != 'u')
                        Fail("lone surrogate in \\u escape");
                    mPos += 2;
                    uint32_t low = 0;
                    hex4(low);
                    if (low < 0xDC00 || low >= 0xE000) Fail("bad surrogate pair in \\u escape");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(scratch, cp);
                break;
            }
            default: FailAt(mPos - 1, std::string("bad escape '\\") + e + "'");
        }
    }
    Fail("unterminated string");
}

// Checks the JSON grammar by hand while gathering the digits, then converts by a quick exact route
// where it can and by from_chars otherwise.
double JsonReader::Number() {
    char first = Peek();
    const size_t start = mPos;
    const char* text = mText.data();
    const size_t end = mText.size();
    if (first != '-' && !IsDigit(first)) {
        // NaN and infinities are not JSON; name them for what they are.
        for (std::string_view word : {"NaN", "Infinity"})
            if (mText.compare(mPos, word.size(), word) == 0) Fail("number " + std::string(word) + " is not finite");
        FailUnexpected("a number");
    }
    // Catches -Infinity and -NaN, which would otherwise be reported just as a bad number.
    if (first == '-' && mPos + 1 < mText.size() && (mText[mPos + 1] == 'I' || mText[mPos + 1] == 'N'))
        Fail("number " + std::string(mText.substr(mPos, mText[mPos + 1] == 'I' ? 9 : 4)) + " is not finite");

    // Read the shape: -? int (. frac)? ([eE] [+-]? exp)?
    size_t p = mPos;
    bool negative = false;
    if (text[p] == '-') {
        negative = true;
        ++p;
    }
    if (p >= end || !IsDigit(text[p])) FailAt(p, "bad number");
    uint64_t mantissa = 0;
    int digits = 0;  // significant digits gathered in the mantissa
    int scale = 0;   // power of ten to apply
    bool exact = true;
    // A leading zero stands alone in JSON. For "01" the number ends after the 0, and the 1 is left
    // for whoever reads on.
    if (text[p] == '0') {
        ++p;
    } else {
        while (p < end && IsDigit(text[p])) {
            // Any 19 digits fit in 64 bits, while 20 may not. Further digits only raise the scale
            // and rule out the exact route.
            if (digits < 19) {
                mantissa = mantissa * 10 + uint64_t(text[p] - '0');
                ++digits;
            } else {
                ++scale;
                exact = false;
            }
            ++p;
        }
    }
    if (p < end && text[p] == '.') {
        ++p;
        if (p >= end || !IsDigit(text[p])) FailAt(p, "bad number");
        while (p < end && IsDigit(text[p])) {
            // In 0.0025 the two zeros bring the scale to -2; then 2 and 5 make the mantissa 25 and
            // the scale -4, and 25 / 10^4 is the value.
            if (mantissa == 0 && text[p] == '0') {
                --scale;  // leading zeros carry no digits
            } else if (digits < 19) {
                mantissa = mantissa * 10 + uint64_t(text[p] - '0');
                ++digits;
                --scale;
            } else {
                exact = false;
            }
            ++p;
        }
    }
    bool hasExponent = false;
    if (p < end && (text[p] == 'e' || text[p] == 'E')) {
        hasExponent = true;
        ++p;
        if (p < end && (text[p] == '+' || text[p] == '-')) ++p;
        if (p >= end || !IsDigit(text[p])) FailAt(p, "bad number");
        while (p < end && IsDigit(text[p])) ++p;
    }
    // The position moves on before the conversion, so later errors name `start` instead.
    mPos = p;

    // Exact when the mantissa and the power of ten are both exact doubles:
    // one multiplication or division is then correctly rounded.
    if (exact && !hasExponent && mantissa < (uint64_t(1) << 53) && scale >= -22 && scale <= 22) {
        double v = double(mantissa);
        // 12.5 is 125 with scale -1, so 125 / 10. Dividing matters, as 0.1 has no exact double to
        // multiply by.
        v = scale < 0 ? v / POW10[-scale] : v * POW10[scale];
        return negative ? -v : v;
    }
    double v = 0;
    auto r = std::from_chars(text + start, text + p, v);
    if (r.ec == std::errc::result_out_of_range || !std::isfinite(v)) {
        // Underflow to zero is harmless; overflow is not.
        bool tooLarge = true;
        if (r.ec == std::errc::result_out_of_range) {
            // from_chars leaves v unset; decide by the exponent's sign.
            std::string_view s(text + start, p - start);
            size_t e = s.find_first_of("eE");
            // 1e400 fails as too large, while 1e-400 reads as 0.
            tooLarge = !(e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-');
        }
        if (tooLarge)
            FailAt(start, "number " + Excerpt(std::string_view(text + start, p - start)) +
                              " is out of range (the largest is about 1.8e308)");
        return 0.0;
    }
    if (r.ec != std::errc() || r.ptr != text + p) FailAt(start, "bad number");
    return v;
}

// Covers the full 64 bits, where going through Number would round large values to a double.
uint64_t JsonReader::Unsigned() {
    char first = Peek();
    if (!IsDigit(first)) FailUnexpected("a non-negative integer");
    const size_t start = mPos;
    uint64_t v = 0;
    auto r = std::from_chars(mText.data() + mPos, mText.data() + mText.size(), v);
    if (r.ec == std::errc::result_out_of_range) Fail("integer does not fit 64 bits");
    mPos = static_cast<size_t>(r.ptr - mText.data());
    // from_chars stops at the point or the exponent, so without this 3.5 would be read as 3 and
    // leave ".5" behind.
    if (mPos < mText.size() && (mText[mPos] == '.' || mText[mPos] == 'e' || mText[mPos] == 'E'))
        FailAt(start, "expected an integer");
    return v;
}

bool JsonReader::Bool() {
    // Called for its effect on mPos, which must stand at the value before the words are compared.
    Peek();
    if (mText.compare(mPos, 4, "true") == 0) {
        mPos += 4;
        return true;
    }
    if (mText.compare(mPos, 5, "false") == 0) {
        mPos += 5;
        return false;
    }
    FailUnexpected("true or false");
}

// False means that something else comes next. The word is not taken then, so the caller can read
// it another way.
bool JsonReader::Null() {
    Peek();
    if (mText.compare(mPos, 4, "null") == 0) {
        mPos += 4;
        return true;
    }
    return false;
}

nlohmann::json JsonReader::Value() {
    // Counted before anything is read, so deep nesting ends in an error rather than using up the
    // stack. Plain values count too: [1] is two deep.
    if (++mDepth > kMaxDepth) Fail("nested more than " + std::to_string(kMaxDepth) + " deep");
    nlohmann::json out;
    char c = Peek();
    switch (c) {
        case '{': {
            out = nlohmann::json::object();
            Object([&](std::string_view key) { out[std::string(key)] = Value(); });
            break;
        }
        case '[': {
            out = nlohmann::json::array();
            Array([&](size_t) { out.push_back(Value()); });
            break;
        }
        case '"': {
            std::string scratch;
            // Copied at once, since the view may point into `scratch`, which ends with this block.
            out = std::string(String(scratch));
            break;
        }
        case 't':
        case 'f': out = Bool(); break;
        case 'n':
            // Nothing is assigned for null, as a new json value is already null.
            if (!Null()) FailUnexpected("a value");
            break;
        default: {
            // Integers stay integers, so counts and codes read back as such.
            size_t start = mPos;
            // 5 becomes an integer, 5.0 and 5e0 stay doubles. The bound of 9.0e15 lies just below
            // 2^53, up to which a double holds every integer exactly, so the cast loses nothing;
            // larger integers stay doubles.
            double d = Number();
            std::string_view s = mText.substr(start, mPos - start);
            if (s.find_first_of(".eE") == std::string_view::npos && std::abs(d) < 9.0e15)
                out = static_cast<int64_t>(d);
            else
                out = d;
        }
    }
    --mDepth;
    return out;
}

nlohmann::json JsonReader::Document(std::string_view text) {
    JsonReader reader(text);
    nlohmann::json value = reader.Value();
    // Without this check "1 2" would pass as 1.
    if (!reader.AtEnd()) reader.Fail("text after the end of the value");
    return value;
}

std::string JsonReader::Excerpt(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // The limit counts bytes, without the dots. The cut moves back while it stands on a UTF-8
    // continuation byte: with a limit of 60 and a two-byte character at 59, it falls at 59.
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

// The slots of mFew stay for reuse; mCount alone says how many are in use.
void JsonReader::KeySet::Clear() {
    mCount = 0;
    if (mUseSet) {
        mMany.clear();
        mUseSet = false;
    }
}

// Returns false for a key already present. Short objects are compared one by one, and the hash set
// takes over when a further key would exceed the switch.
bool JsonReader::KeySet::Insert(std::string_view key) {
    if (mUseSet) return mMany.emplace(key).second;
    for (size_t i = 0; i < mCount; ++i)
        if (mFew[i] == key) return false;
    if (mCount == KEY_SET_SWITCH) {
        // mFew never grows beyond the switch, so at this count each slot holds a key of this
        // object and none is a leftover.
        mMany.insert(mFew.begin(), mFew.end());
        mUseSet = true;
        return mMany.emplace(key).second;
    }
    // A slot left from an earlier object is overwritten before a new one is added.
    if (mCount == mFew.size())
        mFew.push_back(key);
    else
        mFew[mCount] = key;
    ++mCount;
    return true;
}

// Objects at the same depth share one key set in turn, so it must be cleared of the keys of the
// object before.
JsonReader::KeySet& JsonReader::EnterObject() {
    if (mObjectDepth == mKeySets.size()) mKeySets.emplace_back();
    KeySet& keys = mKeySets[mObjectDepth++];
    keys.Clear();
    return keys;
}

}  // namespace zelto
