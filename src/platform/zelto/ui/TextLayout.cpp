/*
 * Parses mark-up into styled runs, then places their characters as glyph boxes on lines. The
 * parser keeps stacks of open styles and cuts the text at each recognised tag, counting links in
 * code points for character ranges and in bytes for label slices. The layout first places
 * characters from x = 0 and wraps them, then works out line heights and widths, and only then
 * shifts everything to the alignment, since that needs the finished widths and total height.
 */
#include "zelto/ui/TextLayout.h"

#include <algorithm>
#include <cstdlib>

namespace zelto {

namespace {

// Accepts 3, 4, 6 or 8 hex digits after '#', with alpha 255 when none is given. out is written
// only on success.
bool ParseHexColor(std::string_view v, Color& out) {
    if (v.empty() || v[0] != '#') return false;
    std::string_view h = v.substr(1);
    auto hex = [&](size_t pos, size_t len, int& value) {
        std::string part(h.substr(pos, len));
        char* end = nullptr;
        long x = std::strtol(part.c_str(), &end, 16);
        // strtol stops at the first character it can't use, so a part such as "1G" is refused
        // unless it was read to its end.
        if (end != part.c_str() + part.size()) return false;
        value = int(x);
        return true;
    };
    int r = 0, g = 0, b = 0, a = 255;
    if (h.size() == 3 || h.size() == 4) {
        if (!hex(0, 1, r) || !hex(1, 1, g) || !hex(2, 1, b)) return false;
        if (h.size() == 4 && !hex(3, 1, a)) return false;
        // A single digit stands for itself doubled: 8 becomes 8 * 17 = 136, which is 0x88, and F
        // becomes 255.
        r *= 17, g *= 17, b *= 17;
        if (h.size() == 4) a *= 17;
    } else if (h.size() == 6 || h.size() == 8) {
        if (!hex(0, 2, r) || !hex(2, 2, g) || !hex(4, 2, b)) return false;
        if (h.size() == 8 && !hex(6, 2, a)) return false;
    } else {
        return false;
    }
    out = Color::From(ColorBytes{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)});
    return true;
}

// Hex is tried first, then the names, which match in lower case only.
bool ParseColor(std::string_view v, Color& out) {
    if (ParseHexColor(v, out)) return true;
    static const struct {
        const char* name;
        const char* hex;
    } kNames[] = {{"red", "#FF0000"},    {"green", "#00FF00"},  {"blue", "#0000FF"},   {"white", "#FFFFFF"},
                  {"black", "#000000"},  {"yellow", "#FFFF00"}, {"cyan", "#00FFFF"},   {"magenta", "#FF00FF"},
                  {"orange", "#FF8000"}, {"purple", "#A020F0"}, {"grey", "#808080"},   {"gray", "#808080"},
                  {"lightblue", "#ADD8E6"}};
    for (auto& n : kNames)
        if (v == n.name) return ParseHexColor(n.hex, out);
    return false;
}

// Removes one pair of matching quotes. The length check keeps a lone quote from counting as both
// ends.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Reads a plain number, a px value or a percentage of base: "150%" with base 20 gives 30. Trailing
// characters, zero and negative sizes are refused.
bool ParseSize(std::string_view v, float base, float& out) {
    std::string s(Unquote(v));
    bool percent = false;
    if (s.size() > 2 && s.substr(s.size() - 2) == "px") s.resize(s.size() - 2);
    else if (!s.empty() && s.back() == '%') {
        percent = true;
        s.pop_back();
    }
    if (s.empty()) return false;
    char* end = nullptr;
    float f = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size()) return false;
    out = percent ? base * f / 100.0f : f;
    return out > 0;
}

// The styles open at one point of the text. The first size and colour are the caller's defaults
// and stay at the bottom of their stacks; underline, bold and italic only need nesting counts.
struct Style {
    std::vector<float> sizes;
    std::vector<Color> colors;
    int underline = 0, bold = 0, italic = 0;
    std::vector<int> links;
};

}  // namespace

ParsedText ParseRichText(std::string_view input, float fontSize, Color color, bool richText) {
    // Bad bytes become U+FFFD once, here, so that the layout (which decodes run
    // by run) and the link ranges (counted over the plain text) see the same
    // characters: a sequence split by a tag cannot join up again in one and not
    // in the other.
    std::string repaired;
    if (!IsValidUtf8(input)) repaired = ToValidUtf8(input);
    // A view into either the input or the repaired copy; valid input is not copied.
    const std::string_view text = repaired.empty() ? input : std::string_view(repaired);
    ParsedText p;
    int characters = 0;  // code points of p.plainText so far
    // Byte ranges of each link in the plain text, for its label.
    std::vector<size_t> linkStart, linkEnd;
    Style st;
    st.sizes.push_back(fontSize);
    st.colors.push_back(color);
    auto current = [&]() {
        TextRun r;
        r.fontSize = st.sizes.back();
        r.color = st.colors.back();
        r.underline = st.underline > 0;
        r.bold = st.bold > 0;
        r.italic = st.italic > 0;
        r.link = st.links.empty() ? -1 : st.links.back();
        return r;
    };
    // Adds text in the current style, extending the last run when nothing in the style differs.
    // Run text, plain text and the character count must grow together here, because link ranges
    // and labels are taken from them.
    auto append = [&](std::string_view s) {
        if (s.empty()) return;
        TextRun r = current();
        if (!p.runs.empty()) {
            TextRun& last = p.runs.back();
            if (last.fontSize == r.fontSize && last.color == r.color && last.underline == r.underline &&
                last.bold == r.bold && last.italic == r.italic && last.link == r.link) {
                last.text += s;
                p.plainText += s;
                characters += CountCodePoints(s);
                return;
            }
        }
        r.text = std::string(s);
        p.runs.push_back(std::move(r));
        p.plainText += s;
        characters += CountCodePoints(s);
    };
    if (!richText) {
        append(text);
        p.characterCount = characters;
        return p;
    }
    size_t i = 0, textStart = 0;
    // Applies one tag and returns true, or returns false with the styles unchanged so that the
    // caller keeps the tag as text.
    auto handleTag = [&](std::string_view tag) -> bool {
        auto eq = tag.find('=');
        std::string_view name = tag.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? std::string_view() : tag.substr(eq + 1);
        if (name == "size" && eq != std::string_view::npos) {
            float f = 0;
            // A percentage is taken of the enclosing size, so 50% inside a size of 20 gives 10.
            if (!ParseSize(value, st.sizes.back(), f)) return false;
            st.sizes.push_back(f);
            return true;
        }
        if (name == "/size") {
            // The default at the bottom is never popped, so a surplus closing tag is swallowed
            // without effect.
            if (st.sizes.size() > 1) st.sizes.pop_back();
            return true;
        }
        if (name == "color" && eq != std::string_view::npos) {
            Color c;
            if (!ParseColor(Unquote(value), c)) return false;
            st.colors.push_back(c);
            return true;
        }
        if (name == "/color") {
            if (st.colors.size() > 1) st.colors.pop_back();
            return true;
        }
        if (name == "link" && eq != std::string_view::npos) {
            TextLink li;
            li.linkAddress = std::string(Unquote(value));
            li.firstCharacter = characters;
            // Links are numbered in the order they open. The stack holds indices rather than
            // pointers because p.links can reallocate as it grows.
            st.links.push_back(static_cast<int>(p.links.size()));
            p.links.push_back(std::move(li));
            linkStart.push_back(p.plainText.size());
            linkEnd.push_back(std::string::npos);
            return true;
        }
        if (name == "/link") {
            if (!st.links.empty()) {
                TextLink& li = p.links[st.links.back()];
                li.characterCount = characters - li.firstCharacter;
                linkEnd[size_t(st.links.back())] = p.plainText.size();
                st.links.pop_back();
            }
            return true;
        }
        int* flag = name == "u" || name == "/u" ? &st.underline
                    : name == "b" || name == "/b" ? &st.bold
                    : name == "i" || name == "/i" ? &st.italic
                                                  : nullptr;
        if (flag && eq == std::string_view::npos) {
            // Clamped at zero, so a stray closing tag can't cancel a later opening one.
            if (name[0] == '/') *flag = std::max(0, *flag - 1);
            else ++*flag;
            return true;
        }
        return false;
    };
    // The next '>' and '<' after the current '<', found again only once passed,
    // so that text full of stray angle brackets is still read in one pass.
    size_t closeAt = 0, openAt = 0;
    while (i < text.size()) {
        i = text.find('<', i);
        if (i == std::string_view::npos) break;
        if (closeAt <= i) closeAt = text.find('>', i + 1);
        // With no '>' left there can be no more tags, and the rest is added after the loop.
        if (closeAt == std::string_view::npos) break;
        if (openAt <= i) openAt = text.find('<', i + 1);
        const size_t close = closeAt;
        // An empty tag, or one with a '<' inside, is text.
        if (close == i + 1 || openAt < close) {
            // textStart stays behind, so the skipped '<' goes out with the next stretch. In "<<b>"
            // the first '<' is text and the scan finds the tag at the second.
            ++i;
            continue;
        }
        std::string_view tag = text.substr(i + 1, close - i - 1);
        // The text before the tag carries the style in force before it.
        std::string_view before = text.substr(textStart, i - textStart);
        // This must precede handleTag, which records link positions from the counts that append
        // advances.
        append(before);
        if (handleTag(tag)) {
            textStart = close + 1;
            i = close + 1;
        } else {
            // Not a tag we know: it stays as text.
            textStart = i;
            // Only the '<' is added here; the rest of the unknown tag follows as ordinary text and
            // merges into the same run.
            append(text.substr(i, 1));
            textStart = i + 1;
            ++i;
        }
    }
    append(text.substr(textStart));
    // A link left open runs to the end.
    for (int li : st.links) p.links[size_t(li)].characterCount = characters - p.links[size_t(li)].firstCharacter;
    // Labels are cut once the plain text is complete, by byte offsets, since substr doesn't count
    // code points.
    for (size_t k = 0; k < p.links.size(); ++k) {
        const size_t end = linkEnd[k] == std::string::npos ? p.plainText.size() : linkEnd[k];
        p.links[k].linkLabel = p.plainText.substr(linkStart[k], end - linkStart[k]);
    }
    p.characterCount = characters;
    return p;
}

// Replaces the glyphs, lines and size in out but leaves out.parsed alone, so parsed may be that
// very member.
void LayoutText(const ParsedText& parsed, Rect rect, TextAlign alignment, bool wrap, float lineHeightScale, LaidOutText& out,
                TextMeasure* measure) {
    out.glyphs.clear();
    out.textLines.clear();
    const float maxWidth = rect.width;
    struct Placed {
        GlyphInfo g;
        float advance;
    };
    std::vector<Placed> chars;
    chars.reserve(size_t(parsed.characterCount));
    std::vector<int> lineOf;
    int index = 0;
    int line = 0;
    float x = 0;
    int lineStart = 0;       // first entry of chars on this line
    int lastSpace = -1;      // entry of the last space on this line
    // Holds one entry per line and grows with every ++line; 0 means that only spaces, or nothing,
    // have been seen on it.
    std::vector<float> lineMaxSize{0};
    float lastSize = parsed.runs.empty() ? 14.0f : parsed.runs.front().fontSize;
    for (const TextRun& run : parsed.runs) {
        for (size_t b = 0; b < run.text.size();) {
            uint32_t cp = NextCodePoint(run.text, b);
            lastSize = run.fontSize;
            if (cp == '\n') {
                // A blank line takes its height from the font size of its own line break.
                if (lineMaxSize[line] == 0) lineMaxSize[line] = run.fontSize;
                ++line;
                lineMaxSize.push_back(0);
                x = 0;
                lineStart = static_cast<int>(chars.size());
                lastSpace = -1;
                // A line break makes no glyph but uses up an index, which keeps indices in step
                // with the plain text.
                ++index;
                continue;
            }
            float adv = measure ? measure->Advance(cp, run.fontSize, run.bold, run.italic) : run.fontSize * 0.5f;
            // Spaces may hang past the edge without wrapping, and x > 0 keeps the first glyph on a
            // line however narrow the rectangle is. The small tolerance absorbs rounding in the
            // summed advances.
            if (wrap && cp != ' ' && x > 0 && x + adv > maxWidth + 1e-4f) {
                // Breaks after the last space, or at this glyph if the line has none. With
                // advances of 5 and a width of 50, the 'd' of "hello world" would end at 55, so
                // "worl" moves down to x = 0 to 15 and 'd' follows at 20.
                int moveFrom = lastSpace >= lineStart ? lastSpace + 1 : static_cast<int>(chars.size());
                ++line;
                lineMaxSize.push_back(0);
                x = 0;
                for (int k = moveFrom; k < static_cast<int>(chars.size()); ++k) {
                    chars[k].g.line = line;
                    chars[k].g.box.x = x;
                    x += chars[k].advance;
                    lineMaxSize[line] = std::max(lineMaxSize[line], chars[k].g.fontSize);
                }
                lineStart = moveFrom;
                lastSpace = -1;
            }
            Placed p;
            p.g.codepoint = cp;
            p.g.index = index++;
            p.g.line = line;
            p.g.link = run.link;
            p.g.fontSize = run.fontSize;
            p.g.box = {x, 0, adv, 0};
            p.advance = adv;
            // Spaces mark a break point but don't raise the line's height.
            if (cp == ' ') lastSpace = static_cast<int>(chars.size());
            else lineMaxSize[line] = std::max(lineMaxSize[line], run.fontSize);
            x += adv;
            chars.push_back(p);
        }
    }
    // Sizes of lines that hold only spaces (or nothing) come from the last size seen.
    // Such a line takes the size of its last character (found in one pass).
    int lines = line + 1;
    std::vector<float> lastSizeOnLine(size_t(lines), -1.0f);
    for (const Placed& c : chars) lastSizeOnLine[size_t(c.g.line)] = c.g.fontSize;
    out.textLines.resize(size_t(lines));
    float total = 0;
    for (int l = 0; l < lines; ++l) {
        // Falls back from the largest non-space size to the line's last character, then to the
        // last size seen. Size 20 at scale 1 gives a height of 24.
        float size = lineMaxSize[l] > 0 ? lineMaxSize[l] : lastSizeOnLine[size_t(l)] >= 0 ? lastSizeOnLine[size_t(l)] : lastSize;
        out.textLines[l].height = size * 1.2f * lineHeightScale;
        total += out.textLines[l].height;
    }
    for (const Placed& c : chars) {
        TextLine& li = out.textLines[c.g.line];
        if (li.characterCount == 0) li.firstCharacter = c.g.index;
        ++li.characterCount;
        // Skipping spaces leaves trailing ones out of the width, so they don't pull centred or
        // right-aligned lines aside.
        if (c.g.codepoint != ' ') li.width = std::max(li.width, c.g.box.x + c.advance);
    }
    // Relies on TextAlign listing three columns for each of three rows: CenterRight is 5, giving
    // column 2 (right) and row 1 (middle).
    int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    // y grows upward, so this is the top of the whole block and each line below subtracts its
    // height.
    float top = row == 0 ? rect.topEdge() : row == 1 ? rect.center().y + total * 0.5f : rect.bottomEdge() + total;
    float widest = 0;
    for (TextLine& li : out.textLines) {
        li.top = top;
        top -= li.height;
        widest = std::max(widest, li.width);
    }
    out.glyphs.reserve(chars.size());
    for (Placed& c : chars) {
        const TextLine& li = out.textLines[c.g.line];
        // Each line is aligned by its own width, not by the widest one.
        float x0 = col == 0 ? rect.leftEdge() : col == 1 ? rect.center().x - li.width * 0.5f : rect.rightEdge() - li.width;
        c.g.box.x += x0;
        // Boxes span the full line height whatever the glyph's own size, with y at the lower edge.
        c.g.box.y = li.top - li.height;
        c.g.box.height = li.height;
        out.glyphs.push_back(c.g);
    }
    out.size = {widest, total};
}

}  // namespace zelto
