/*
 * Turns numbers into text, fills patterns with them, and offers small string helpers. Format hands
 * type-erased arguments to FormatImpl, which parses each placeholder and calls back through the
 * argument's append function; numbers then reach AppendNumber, which picks the shortest or the
 * fixed-point layout. A refusal travels back as false, and the placeholder is then copied as
 * written. The culture is passed down as a parameter, and the only state kept between calls is the
 * culture pointer stored with each engine.
 */
#include "zelto/Text.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

#include "zelto/Engine.h"
#include "zelto/Utf8.h"

namespace zelto {

// Culture's constructor is private and this struct is its friend, so the supported cultures are
// made here. They are static constants, which is why plain pointers to them can be stored and
// handed out for the whole run.
struct CultureTable {
    static constexpr Culture kEnUs{"en-US", '.'};
    static constexpr Culture kPtBr{"pt-BR", ','};
};

namespace {

// An engine's choice; atomic so worker threads may format while the settings change it.
struct EngineCulture {
    std::atomic<const Culture*> culture{&CultureTable::kEnUs};
};

// Folds only A to Z; other bytes must match exactly. The size check comes first because std::equal
// reads as many characters of b as a has.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "\u221E";
constexpr std::string_view kNegativeInfinity = "-\u221E";

// Significant digits kept before switching to scientific notation when the
// shortest text has fewer digits than this: a float's 7 and a double's 15
// are the digits each always holds exactly.
constexpr int kFloatGeneralDigits = 7;
constexpr int kDoubleGeneralDigits = 15;

// Lays out shortest digits in our general format: fixed unless the point
// would sit beyond max(digits, generalDigits) or more than three zeros would
// follow it, so everyday values never turn into exponents.
template <class T>
std::string GeneralText(T v, int generalDigits, const Culture& culture) {
    // NaN and the infinities must leave here: their to_chars text has no exponent for the parsing
    // below to find.
    if (std::isnan(v)) return std::string(kNaN);
    if (std::isinf(v)) return std::string(v < 0 ? kNegativeInfinity : kInfinity);

    char buf[64];
    // Without a precision, to_chars gives the fewest digits that read back as the same T, so a
    // float must not be widened to double before this call: 0.1f would turn into
    // 0.10000000149011612.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));

    const bool negative = sci.front() == '-';
    // Splits the text into bare digits and an exponent: "1.25e+01" becomes "125" and 1. The scale
    // is then 2, so the point goes after two digits and the result is "12.5".
    const size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.') digits += c;
    int exponent = 0;
    const std::string_view expText = sci.substr(e + 1);
    // from_chars accepts a minus but not a plus, so the plus is stepped over.
    std::from_chars(expText.data() + (expText.front() == '+' ? 1 : 0), expText.data() + expText.size(), exponent);

    const char sep = culture.decimalSeparator();
    const int count = static_cast<int>(digits.size());
    const int scale = exponent + 1;  // digits before the decimal point
    std::string out;
    if (negative) out += '-';
    // With a float's limit of 7, 1234567 stays fixed while 1e7 has scale 8 and becomes "1E+07".
    // 16777216 also has scale 8 but needs all 8 digits, so it stays fixed. At the small end 0.0001
    // has scale -3 and stays fixed, and 0.00001 becomes "1E-05".
    if (scale > std::max(count, generalDigits) || scale < -3) {
        out += digits[0];
        if (count > 1) {
            out += sep;
            out.append(digits, 1);
        }
        out += exponent < 0 ? "E-" : "E+";
        const int absExp = std::abs(exponent);
        // The exponent has at least two digits, as in "1E-05", and grows to three when needed, as
        // in "1E+100".
        if (absExp < 10) out += '0';
        out += std::to_string(absExp);
    } else if (scale > 0) {
        out.append(digits, 0, static_cast<size_t>(std::min(scale, count)));
        // Shortest digits drop trailing zeros, so they are put back: 1200 arrives as "12" with
        // scale 4 and gains two.
        if (scale > count) out.append(static_cast<size_t>(scale - count), '0');
        if (count > scale) {
            out += sep;
            out.append(digits, static_cast<size_t>(scale));
        }
    } else {
        // For 0.05 the digits are "5" and the scale is -1, which gives "0", the separator, one
        // zero and "5".
        out += '0';
        out += sep;
        out.append(static_cast<size_t>(-scale), '0');
        out += digits;
    }
    return out;
}

template <class T>
std::string IntegerText(T v) {
    // The longest 64-bit integer takes 20 characters, sign included, so to_chars cannot run out of
    // room.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Integers need no rounding: digits, separator, zeros.
std::string IntegerFixed(std::string text, int decimals, const Culture& culture) {
    if (decimals > 0) {
        text += culture.decimalSeparator();
        text.append(static_cast<size_t>(decimals), '0');
    }
    return text;
}

// Parses "F", "F0".."F99" (either case); -1 for anything else.
int ParseFixedSpec(std::string_view formatSpec) {
    // The length limit keeps the result within 0..99; "F100" is refused here.
    if (formatSpec.empty() || (formatSpec[0] != 'F' && formatSpec[0] != 'f') || formatSpec.size() > 3) return -1;
    if (formatSpec.size() == 1) return 2;
    int decimals = 0;
    for (char c : formatSpec.substr(1)) {
        if (c < '0' || c > '9') return -1;
        decimals = decimals * 10 + (c - '0');
    }
    return decimals;
}

// Numbers take no format or a fixed-point one ("F2"); other formats are refused.
template <class T>
bool AppendNumber(std::string& out, T v, std::string_view formatSpec, const Culture& culture) {
    if (formatSpec.empty()) {
        if constexpr (std::is_integral_v<T>)
            out += ToString(v);
        else
            out += ToString(v, culture);
        return true;
    }
    const int decimals = ParseFixedSpec(formatSpec);
    // Refuses before anything is appended, so the caller's text is unchanged.
    if (decimals < 0) return false;
    if constexpr (std::is_integral_v<T>)
        out += IntegerFixed(ToString(v), decimals, culture);
    else
        out += ToStringFixed(v, decimals, culture);
    return true;
}

// Reads up to six decimal digits at s[i]; indexes stay below a million.
bool ParseNumber(std::string_view s, size_t& i, int& value) {
    const size_t start = i;
    value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 6) value = value * 10 + (s[i++] - '0');
    // A digit still waiting after six means the number is too long, and it is refused rather than
    // cut short. The index has moved even on failure, so callers pass a copy they can drop.
    return i > start && !(i < s.size() && s[i] >= '0' && s[i] <= '9');
}

void SkipSpaces(std::string_view s, size_t& i) {
    while (i < s.size() && s[i] == ' ') ++i;
}

}  // namespace

const Culture& Culture::Default() { return CultureTable::kEnUs; }

const Culture* Culture::Find(std::string_view name) {
    for (const Culture* c : {&CultureTable::kEnUs, &CultureTable::kPtBr})
        if (EqualsIgnoreCase(c->name(), name)) return c;
    return nullptr;
}

const Culture& Culture::Of(const Engine& engine) {
    const EngineCulture* chosen = engine.Get<EngineCulture>();
    // An engine that has never been given a culture has no EngineCulture and gets the default.
    // Relaxed order is enough because the pointer leads to constants that do not change.
    return chosen ? *chosen->culture.load(std::memory_order_relaxed) : Default();
}

bool Culture::TrySet(Engine& engine, std::string_view name) {
    EngineCulture* chosen = engine.Get<EngineCulture>();
    // The first choice creates the engine's holder; later ones only swap the pointer in it.
    if (!chosen) chosen = &engine.Set(std::make_shared<EngineCulture>());
    const Culture* c = Find(name);
    // An unknown name also replaces an earlier choice: after "pt-BR", trying "xx" leaves the
    // engine on "en-US".
    chosen->culture.store(c ? c : &Default(), std::memory_order_relaxed);
    return c != nullptr;
}

void Culture::Set(Engine& engine, std::string_view name) { (void)TrySet(engine, name); }

std::string ToString(float v, const Culture& culture) { return GeneralText(v, kFloatGeneralDigits, culture); }
std::string ToString(double v, const Culture& culture) { return GeneralText(v, kDoubleGeneralDigits, culture); }
std::string ToString(int v) { return IntegerText(v); }
std::string ToString(long v) { return IntegerText(v); }
std::string ToString(long long v) { return IntegerText(v); }
std::string ToString(unsigned v) { return IntegerText(v); }
std::string ToString(unsigned long v) { return IntegerText(v); }
std::string ToString(unsigned long long v) { return IntegerText(v); }
std::string ToString(char v) { return std::string(1, v); }
std::string ToString(bool v) { return v ? "True" : "False"; }

std::string ToStringFixed(double v, int decimals, const Culture& culture) {
    if (std::isnan(v)) return std::string(kNaN);
    if (std::isinf(v)) return std::string(v < 0 ? kNegativeInfinity : kInfinity);
    // Format specs are already within this range, but direct callers may pass any number.
    decimals = std::clamp(decimals, 0, 99);

    // Print every digit of the exact binary value (a double has at most
    // 53 - exponent fractional bits, each adding one decimal digit), so the
    // first dropped digit alone decides the rounding.
    const double length = std::fabs(v);
    int binaryExponent = 0;
    std::frexp(length, &binaryExponent);
    // At least one digit beyond those kept is printed, so the rounding digit and the point exist
    // even for large whole values. For 0.125, frexp gives exponent -2 and the precision is 55.
    const int precision = std::max(decimals + 1, std::numeric_limits<double>::digits - binaryExponent);
    // The extra 330 hold the integer part, up to 309 digits for the largest double, and the point.
    std::string exact(static_cast<size_t>(precision) + 330, '\0');
    const auto res = std::to_chars(exact.data(), exact.data() + exact.size(), length,
                                   std::chars_format::fixed, precision);
    exact.resize(static_cast<size_t>(res.ptr - exact.data()));

    const size_t point = exact.find('.');
    // Joins the integer part and the kept decimals without the point, so a carry can run straight
    // through both.
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, static_cast<size_t>(decimals));
    // 0.125 at two decimals keeps "012", sees a 5 and becomes "0.13". 2.675 is stored slightly
    // below its written value, so the next digit is 4 and it becomes "2.67".
    if (exact[point + 1 + static_cast<size_t>(decimals)] >= '5') {
        // Nines turn to zeros until a digit can take the carry; if none can, a 1 goes in front.
        // 9.996 at two decimals goes from "999" to "1000".
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }

    std::string out;
    // The sign bit is tested rather than v < 0, so negative zero keeps its minus too.
    if (std::signbit(v)) out += '-';
    // Counted from the end because a carry may have added a digit in front: "1000" with two
    // decimals splits into "10" and "00".
    const size_t intDigits = digits.size() - static_cast<size_t>(decimals);
    out.append(digits, 0, intDigits);
    if (decimals > 0) {
        out += culture.decimalSeparator();
        out.append(digits, intDigits);
    }
    return out;
}

std::string ToStringF2(float v, const Culture& culture) { return ToStringFixed(v, 2, culture); }

std::string Replace(std::string_view s, std::string_view from, std::string_view to) {
    // An empty search text would match without moving forward, and the loop would not end.
    if (from.empty()) return std::string(s);
    std::string out;
    size_t pos = 0;
    // The search resumes after the match in the source, so inserted text is not searched again and
    // matches do not overlap: "aaa" with "aa" replaced by "b" gives "ba".
    for (size_t hit; (hit = s.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
        out.append(s.substr(pos, hit - pos));
        out.append(to);
    }
    out.append(s.substr(pos));
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool EndsWith(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

std::string Trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const size_t first = s.find_first_not_of(kSpace);
    // Text of nothing but white space has no first character to keep, and substr would throw on
    // npos.
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(kSpace) - first + 1));
}

std::vector<std::string> Split(std::string_view s, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t hit; (hit = s.find(separator, start)) != std::string_view::npos; start = hit + 1)
        parts.emplace_back(s.substr(start, hit - start));
    // The rest after the last separator is added even when empty, so n separators give n + 1
    // pieces.
    parts.emplace_back(s.substr(start));
    return parts;
}

std::string ToUpper(std::string_view s) {
    std::string out(s);
    // Only ASCII letters change, whatever the locale; the bytes of multi-byte UTF-8 characters
    // pass through untouched.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

std::string ToLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.append(separator);
        out.append(parts[i]);
    }
    return out;
}

namespace detail {

// Strings, chars and bools ignore the format: only numbers have one.
bool AppendText(std::string& out, std::string_view v, std::string_view) {
    out.append(v);
    return true;
}

bool AppendSigned(std::string& out, long long v, std::string_view formatSpec, const Culture& culture) {
    return AppendNumber(out, v, formatSpec, culture);
}
bool AppendUnsigned(std::string& out, unsigned long long v, std::string_view formatSpec, const Culture& culture) {
    return AppendNumber(out, v, formatSpec, culture);
}
// Floats have their own entry rather than sharing the double one, because the shortest digits
// depend on the type.
bool AppendFloat(std::string& out, float v, std::string_view formatSpec, const Culture& culture) {
    return AppendNumber(out, v, formatSpec, culture);
}
bool AppendDouble(std::string& out, double v, std::string_view formatSpec, const Culture& culture) {
    return AppendNumber(out, v, formatSpec, culture);
}

std::string FormatImpl(const Culture& culture, std::string_view pattern, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(pattern.size() + 16 * args.size());
    size_t added = 0;  // bytes the placeholders put in, padding included
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '}') {
            // "}}" is an escaped brace; a lone one is kept rather than rejected.
            i += i + 1 < pattern.size() && pattern[i + 1] == '}' ? 2 : 1;
            out += '}';
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }

        // {index[,width][:format]}
        size_t j = i + 1;
        int index = 0;
        int width = 0;
        bool leftAlign = false;
        // j reads ahead while i stays on the brace, so a failed parse can fall back to plain text
        // from there.
        bool ok = ParseNumber(pattern, j, index);
        if (ok) {
            SkipSpaces(pattern, j);
            if (j < pattern.size() && pattern[j] == ',') {
                ++j;
                SkipSpaces(pattern, j);
                if (j < pattern.size() && pattern[j] == '-') {
                    leftAlign = true;
                    ++j;
                }
                ok = ParseNumber(pattern, j, width) && width <= kMaxFormatWidth;
                SkipSpaces(pattern, j);
            }
        }
        std::string_view formatSpec;
        if (ok && j < pattern.size() && pattern[j] == ':') {
            // The format runs to the first closing brace and so cannot contain one. With no
            // closing brace j stays on the colon and the check below refuses the placeholder.
            const size_t close = pattern.find('}', j);
            if (close != std::string_view::npos) {
                formatSpec = pattern.substr(j + 1, close - j - 1);
                j = close;
            }
        }
        ok = ok && j < pattern.size() && pattern[j] == '}';
        if (!ok) {
            // Not a placeholder: keep the brace and read on as plain text.
            out += '{';
            // Only the brace is used up, so a real placeholder further on still works: "{a{0}"
            // with 5 gives "{a5".
            ++i;
            continue;
        }

        const std::string_view placeholder = pattern.substr(i, j + 1 - i);
        // Moved past the whole placeholder before the checks below, so each of them can copy it as
        // written and continue.
        i = j + 1;
        if (static_cast<size_t>(index) >= args.size()) {
            out += placeholder;
            continue;
        }
        // Built apart from the output because its length decides the padding in front and whether
        // it fits the limit.
        std::string value;
        const FormatArg& arg = args[static_cast<size_t>(index)];
        if (!arg.append(value, arg.value, formatSpec, culture)) {
            out += placeholder;
            continue;
        }
        // Width counts characters, not bytes: the infinity sign takes three bytes but counts as
        // one, so "{0,3}" adds two spaces.
        const size_t length = static_cast<size_t>(CountCodePoints(value));
        // Compared before subtracting, since the unsigned difference would wrap. A value wider
        // than its field is not cut.
        const size_t pad = static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
        // What placeholders add is bounded, so the output stays within the
        // pattern's own length plus the limit, whatever the pattern repeats.
        if (added + value.size() + pad > kMaxFormatExpansion) {
            out += placeholder;
            continue;
        }
        // Only placeholders that were filled in use up the limit, so a shorter one can still fit
        // after a refused one.
        added += value.size() + pad;
        if (!leftAlign) out.append(pad, ' ');
        out += value;
        if (leftAlign) out.append(pad, ' ');
    }
    return out;
}

}  // namespace detail

}  // namespace zelto
