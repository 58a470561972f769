#pragma once

// Number and string helpers for the app's log lines and about texts: the
// shortest text that reads back as the same value, culture aware, so a value
// prints the same on every device and in every test.

#include <array>
#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zelto {

class Engine;

// The number formatting culture. Only the decimal separator differs between
// the supported cultures. Each engine formats with its own, which the app's
// settings choose; text formatted without one uses "en-US", so files and log
// lines read the same on every device.
class Culture {
public:
    // "en-US": an engine's culture until its settings choose another.
    static const Culture& Default();
    // The supported culture of that name (either case), or null.
    static const Culture* Find(std::string_view name);
    // The engine's culture.
    static const Culture& Of(const Engine& engine);
    // Unknown names fall back to "en-US" (and TrySet returns false).
    static bool TrySet(Engine& engine, std::string_view name);
    static void Set(Engine& engine, std::string_view name);

    std::string_view name() const { return name_; }
    char decimalSeparator() const { return decimalSeparator_; }

private:
    constexpr Culture(std::string_view name, char decimalSeparator)
        : name_(name), decimalSeparator_(decimalSeparator) {}

    std::string_view name_;
    char decimalSeparator_;

    friend struct CultureTable;
};

// Shortest text that reads back as the same value; scientific notation
// ("1E+10", "1E-05") for very large or very small magnitudes.
std::string ToString(float v, const Culture& culture = Culture::Default());
std::string ToString(double v, const Culture& culture = Culture::Default());

std::string ToString(int v);
std::string ToString(long v);
std::string ToString(long long v);
std::string ToString(unsigned v);
std::string ToString(unsigned long v);
std::string ToString(unsigned long long v);
// A character is text, not a number (signed/unsigned char still print as numbers).
std::string ToString(char v);
std::string ToString(bool v);

// Fixed point with `decimals` digits (clamped to 0..99), rounding half away
// from zero on the exact binary value; negative inputs keep their sign ("-0.00").
std::string ToStringFixed(double v, int decimals, const Culture& culture = Culture::Default());
std::string ToStringF2(float v, const Culture& culture = Culture::Default());

std::string Replace(std::string_view s, std::string_view from, std::string_view to);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
std::string Trim(std::string_view s);
// Keeps empty pieces: Split("a,,b", ',') is {"a", "", "b"}, Split("", ',') is {""}.
std::vector<std::string> Split(std::string_view s, char separator);
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);

namespace detail {

// One Format argument, type-erased so the pattern parser is compiled once.
struct FormatArg {
    const void* value;
    // Appends the value formatted per `formatSpec` (text after ':'); false when the
    // formatSpec does not apply to the type, so the placeholder is kept verbatim.
    bool (*append)(std::string& out, const void* value, std::string_view formatSpec, const Culture& culture);
};

bool AppendText(std::string& out, std::string_view v, std::string_view formatSpec);
bool AppendSigned(std::string& out, long long v, std::string_view formatSpec, const Culture& culture);
bool AppendUnsigned(std::string& out, unsigned long long v, std::string_view formatSpec, const Culture& culture);
bool AppendFloat(std::string& out, float v, std::string_view formatSpec, const Culture& culture);
bool AppendDouble(std::string& out, double v, std::string_view formatSpec, const Culture& culture);

std::string FormatImpl(const Culture& culture, std::string_view pattern, std::span<const FormatArg> args);

template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class T>
bool AppendValue(std::string& out, const void* p, std::string_view formatSpec, const Culture& culture) {
    const T& v = *static_cast<const T*>(p);
    if constexpr (std::is_pointer_v<T> && std::is_convertible_v<T, std::string_view>) {
        return AppendText(out, v ? std::string_view(v) : std::string_view(), formatSpec);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return AppendText(out, std::string_view(v), formatSpec);
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, char>) {
        return AppendText(out, ToString(v), formatSpec);
    } else if constexpr (std::signed_integral<T>) {
        return AppendSigned(out, v, formatSpec, culture);
    } else if constexpr (std::unsigned_integral<T>) {
        return AppendUnsigned(out, v, formatSpec, culture);
    } else if constexpr (std::is_same_v<T, float>) {
        return AppendFloat(out, v, formatSpec, culture);
    } else if constexpr (std::floating_point<T>) {
        return AppendDouble(out, static_cast<double>(v), formatSpec, culture);
    } else if constexpr (requires { ToString(v); }) {
        // Hook for other types: a free ToString(const T&) found by ADL.
        out += std::string_view(ToString(v));
        return true;
    } else {
        static_assert(kAlwaysFalse<T>, "Format needs a ToString(const T&) for this type");
    }
}

}  // namespace detail

// The widest pad a placeholder may ask for, in characters: "{0,1000}" pads,
// "{0,1001}" is a bad placeholder and stays as written. Texts on screen and in
// log lines need a few dozen at most.
inline constexpr int kMaxFormatWidth = 1000;
// The most that all of a pattern's placeholders together may add to the
// output, values and padding included (4 MiB). A placeholder that would pass
// it stays as written, so Format's output is never longer than its pattern
// plus this limit, however often the pattern repeats a wide placeholder.
inline constexpr size_t kMaxFormatExpansion = size_t(4) << 20;

// Composite formatting: "{0}" is argument 0, "{0:F2}" fixed point (F0..F99,
// "F" alone is F2), "{0,8}" / "{0,-8}" pads to a width (at most
// kMaxFormatWidth characters, counted as the shared UTF-8 decoder counts
// them), "{{" and "}}" are literal braces. Never throws: a placeholder with a
// bad index, an unsupported formatSpec, a width past the limit, or one that
// would take the output past kMaxFormatExpansion stays in the text as
// written. Numbers take the culture's decimal separator ("en-US" when none is
// given).
template <class... Args>
std::string Format(const Culture& culture, std::string_view pattern, const Args&... args) {
    const std::array<detail::FormatArg, sizeof...(Args)> list{
        detail::FormatArg{&args, &detail::AppendValue<Args>}...};
    return detail::FormatImpl(culture, pattern, list);
}
template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return Format(Culture::Default(), pattern, args...);
}

}  // namespace zelto
