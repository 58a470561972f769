#pragma once
// The one UTF-8 decoder that text layout, mark-up and the formatter share, so
// they always count the same characters in the same bytes.
//
// Bad input follows the "maximal subpart" practice: every byte that cannot
// start a sequence, and every sequence cut short (the longest start of a
// well-formed sequence before the byte that breaks it), reads as one U+FFFD.
// Overlong forms, surrogates (U+D800..U+DFFF) and code points past U+10FFFF
// are not well formed, so their bytes read that way too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelto {

inline constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at s[i] and advances i past it (at least one byte).
uint32_t NextCodePoint(std::string_view s, size_t& i);
int CountCodePoints(std::string_view s);
bool IsValidUtf8(std::string_view s);
// The text with every bad subpart replaced by U+FFFD; valid text is returned unchanged.
std::string ToValidUtf8(std::string_view s);
// Appends a code point as UTF-8 (one that cannot be encoded as U+FFFD).
void AppendUtf8(std::string& out, uint32_t cp);

}  // namespace zelto
