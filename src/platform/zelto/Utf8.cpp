#include "zelto/Utf8.h"

namespace zelto {

namespace {

// The allowed range of the first continuation byte depends on the lead byte:
// that is what rules out overlong forms, surrogates and values past U+10FFFF.
struct Lead {
    int extra;  // continuation bytes, or -1 for a byte that starts nothing
    unsigned char low, high;  // range of the first continuation byte
};

Lead LeadOf(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return {1, 0x80, 0xBF};
    if (c == 0xE0) return {2, 0xA0, 0xBF};
    if (c == 0xED) return {2, 0x80, 0x9F};
    if (c >= 0xE1 && c <= 0xEF) return {2, 0x80, 0xBF};
    if (c == 0xF0) return {3, 0x90, 0xBF};
    if (c >= 0xF1 && c <= 0xF3) return {3, 0x80, 0xBF};
    if (c == 0xF4) return {3, 0x80, 0x8F};
    return {-1, 0, 0};
}

}  // namespace

uint32_t NextCodePoint(std::string_view s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    const Lead lead = LeadOf(c);
    if (lead.extra < 0) return kReplacementCharacter;
    uint32_t cp = c & (0x3F >> lead.extra);
    for (int k = 0; k < lead.extra; ++k) {
        if (i >= s.size()) return kReplacementCharacter;
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const unsigned char low = k == 0 ? lead.low : 0x80, high = k == 0 ? lead.high : 0xBF;
        // The breaking byte is not consumed: it starts the next character.
        if (b < low || b > high) return kReplacementCharacter;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    return cp;
}

int CountCodePoints(std::string_view s) {
    int n = 0;
    for (size_t i = 0; i < s.size();) {
        NextCodePoint(s, i);
        ++n;
    }
    return n;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementCharacter;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t start = i;
        // A U+FFFD that is not the three bytes EF BF BD stands for bad bytes.
        if (NextCodePoint(s, i) == kReplacementCharacter && s.compare(start, i - start, "\xEF\xBF\xBD") != 0)
            return false;
    }
    return true;
}

std::string ToValidUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t start = i;
        const uint32_t cp = NextCodePoint(s, i);
        // A decoded U+FFFD is either the real one (copied as is) or a bad subpart.
        if (cp != kReplacementCharacter) out.append(s.substr(start, i - start));
        else AppendUtf8(out, kReplacementCharacter);
    }
    return out;
}

}  // namespace zelto
