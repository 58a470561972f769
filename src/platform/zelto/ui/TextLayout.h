#pragma once
// Rich text: mark-up parsed into runs, and a deterministic layout.
//
// Tags: <size=N> (also N%, Npx), <color=NAME|#RGB|#RRGGBB|#RRGGBBAA>, <u>, <b>,
// <i>, <link=ID> (the id may be quoted), each closed by </tag>, nested freely.
// Anything else that looks like a tag is text. Indices count code points of
// the text without tags. Invalid UTF-8 is replaced by U+FFFD (one per bad
// subpart, see Utf8.h) before the tags are read, so the runs and plain text
// are always valid and every count agrees. Parsing and layout are linear in
// the text's length, however many tags, links or lines it holds.
//
// Layout: every glyph advances as the engine's text measure says (the font the
// renderer draws with), or half its font size when the engine has none, so
// logic runs without a renderer lay out alike everywhere; a line is 1.2 times
// the largest font size on it (times the line spacing); lines wrap at word
// boundaries (a word wider than the rectangle breaks at a glyph).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zelto/Math.h"
#include "zelto/Utf8.h"

namespace zelto {

enum class TextAlign { TopLeft, TopCenter, TopRight, CenterLeft, Center, CenterRight, BottomLeft,
                        BottomCenter, BottomRight };

struct TextRun {
    std::string text;  // UTF-8
    float fontSize = 14;
    Color color = Color::white();
    bool underline = false;
    bool bold = false;
    bool italic = false;
    int link = -1;  // index into the links, or -1
};

struct TextLink {
    std::string linkAddress;
    std::string linkLabel;
    int firstCharacter = 0;
    int characterCount = 0;
    const std::string& address() const { return linkAddress; }
    const std::string& label() const { return linkLabel; }
};

struct ParsedText {
    std::vector<TextRun> runs;
    std::vector<TextLink> links;
    std::string plainText;  // the text without tags
    int characterCount = 0;  // code points of plainText
};

// With richText false the whole text is one run, tags included.
ParsedText ParseRichText(std::string_view text, float fontSize, Color color, bool richText);

struct GlyphInfo {
    uint32_t codepoint = 0;
    int index = 0;  // character index in the plain text
    int line = 0;
    int link = -1;
    float fontSize = 0;
    Rect box;  // local space of the text's rectangle
};

struct TextLine {
    float top = 0;
    float height = 0;
    float width = 0;  // without trailing spaces
    int firstCharacter = 0;
    int characterCount = 0;
};

struct LaidOutText {
    ParsedText parsed;
    std::vector<GlyphInfo> glyphs;  // every character but line breaks
    std::vector<TextLine> textLines;
    std::vector<TextLink>& links() { return parsed.links; }
    const std::vector<TextLink>& links() const { return parsed.links; }
    int linkCount() const { return static_cast<int>(parsed.links.size()); }
    int lineCount() const { return static_cast<int>(textLines.size()); }
    Vector2 size;  // width of the widest line, height of all lines
};

// How far characters advance in the font text is drawn with: an engine
// service, set by whoever draws (the renderer) and needing no graphics device.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // The advance of one character at a font size, in the same units as the size.
    virtual float Advance(uint32_t codepoint, float fontSize, bool bold, bool italic) = 0;
};

// Lays a parsed text out in a rectangle (local coordinates); without a measure
// every character advances half its font size.
void LayoutText(const ParsedText& parsed, Rect rect, TextAlign alignment, bool wrap, float lineHeightScale, LaidOutText& out,
                TextMeasure* measure = nullptr);

}  // namespace zelto
