#include <gtest/gtest.h>

#include "UiFixture.h"
#include "zelto/ui/RichText.h"
#include "zelto/ui/TextLayout.h"

using namespace zelto;

namespace {

class RichTextTest : public testsupport::UiTest {};

TEST(RichTextParse, NestedTagsBecomeRunsAndUnknownTagsStayText) {
    ParsedText p = ParseRichText("<size=26>Head</size>\n<link=http://a><color=blue><u>Go</u></color></link> <x>",
                                 20, Color::white(), true);
    ASSERT_EQ(p.runs.size(), 4u);
    EXPECT_EQ(p.runs[0].text, "Head");
    EXPECT_FLOAT_EQ(p.runs[0].fontSize, 26);
    EXPECT_EQ(p.runs[1].text, "\n");
    EXPECT_FLOAT_EQ(p.runs[1].fontSize, 20);
    EXPECT_EQ(p.runs[2].text, "Go");
    EXPECT_TRUE(p.runs[2].underline);
    EXPECT_EQ(p.runs[2].color, Color::blue());
    EXPECT_EQ(p.runs[2].link, 0);
    EXPECT_EQ(p.runs[3].text, " <x>");
    EXPECT_EQ(p.plainText, "Head\nGo <x>");
    ASSERT_EQ(p.links.size(), 1u);
    EXPECT_EQ(p.links[0].address(), "http://a");
    EXPECT_EQ(p.links[0].label(), "Go");
    EXPECT_EQ(p.links[0].firstCharacter, 5);
    EXPECT_EQ(p.links[0].characterCount, 2);
}

// Stray angle brackets are text; a real tag after them still counts. The
// parser keeps its place in the text instead of searching again from each '<'.
TEST(RichTextParse, StrayAngleBracketsStayTextAndLaterTagsStillWork) {
    struct Case {
        const char* text;
        const char* plain;
        int boldRuns;  // runs in bold
    } cases[] = {
        {"<<b>x</b>", "<x", 1},
        {"a<b<b>c</b>", "a<bc", 1},
        {"<>a<>", "<>a<>", 0},
        {"<<<<", "<<<<", 0},
        {"x>y<b>z", "x>yz", 1},
        {"<a<b>c>", "<ac>", 1},
        {"<b>a</b><<b>b</b>", "a<b", 2},
        {"<q>a<b>b", "<q>ab", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParsedText p = ParseRichText(c.text, 20, Color::white(), true);
        EXPECT_EQ(p.plainText, c.plain);
        int bold = 0;
        for (const TextRun& r : p.runs) bold += r.bold;
        EXPECT_EQ(bold, c.boldRuns);
        EXPECT_EQ(p.characterCount, CountCodePoints(c.plain));
    }
}

// Link ranges and labels come from the running count, for many links, nested
// links and a link left open.
TEST(RichTextParse, LinkRangesAndLabels) {
    std::string text;
    const int count = 500;
    for (int k = 0; k < count; ++k) text += "é <link=" + std::to_string(k) + ">L" + std::to_string(k) + "</link> ";
    text += "<link=outer>a<link=inner>é</link>b";
    ParsedText p = ParseRichText(text, 20, Color::white(), true);
    ASSERT_EQ(p.links.size(), size_t(count + 2));
    for (int k = 0; k < count; ++k) {
        const TextLink& li = p.links[size_t(k)];
        SCOPED_TRACE(k);
        EXPECT_EQ(li.address(), std::to_string(k));
        EXPECT_EQ(li.label(), "L" + std::to_string(k));
        EXPECT_EQ(li.characterCount, CountCodePoints(li.label()));
        // The range points at the label in the plain text.
        const size_t at = p.plainText.find(" L" + std::to_string(k) + " ") + 1;
        EXPECT_EQ(li.firstCharacter, CountCodePoints(std::string_view(p.plainText).substr(0, at)));
    }
    const TextLink& outer = p.links[size_t(count)];
    const TextLink& inner = p.links[size_t(count + 1)];
    EXPECT_EQ(outer.label(), "aéb");  // left open: runs to the end
    EXPECT_EQ(outer.characterCount, 3);
    EXPECT_EQ(inner.label(), "é");
    EXPECT_EQ(inner.firstCharacter, outer.firstCharacter + 1);
    EXPECT_EQ(p.characterCount, CountCodePoints(p.plainText));
}

TEST(RichTextParse, ValuesAndPlainMode) {
    struct Case {
        const char* text;
        float size;
        Color color;
    } cases[] = {
        {"<size=50%>a", 10, Color::white()},
        {"<size=12px>a", 12, Color::white()},
        {"<color=#FF000080>a", 20, Color{1, 0, 0, 128 / 255.0f}},
        {"<color=\"red\">a", 20, Color::red()},
        {"<size=20><size=30></size>a", 20, Color::white()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ParsedText p = ParseRichText(c.text, 20, Color::white(), true);
        ASSERT_EQ(p.runs.size(), 1u);
        EXPECT_FLOAT_EQ(p.runs[0].fontSize, c.size);
        EXPECT_EQ(p.runs[0].color, c.color);
    }
    ParsedText plain = ParseRichText("<b>é</b>", 20, Color::white(), false);
    EXPECT_EQ(plain.plainText, "<b>é</b>");
    EXPECT_EQ(plain.characterCount, 8);  // code points, not bytes
}

TEST(RichTextLayout, WrapsAtWordsAndBreaksLongWords) {
    // Font size 20: each glyph is 10 wide, each line 24 high.
    ParsedText p = ParseRichText("aaa bbb cccccccc", 20, Color::white(), true);
    LaidOutText info;
    LayoutText(p, Rect{0, 0, 75, 200}, TextAlign::TopLeft, true, 1.0f, info);
    ASSERT_EQ(info.lineCount(), 3);
    EXPECT_FLOAT_EQ(info.textLines[0].width, 70);  // "aaa bbb" (the trailing space does not count)
    EXPECT_EQ(info.textLines[1].firstCharacter, 8);
    EXPECT_FLOAT_EQ(info.textLines[1].width, 70);  // "ccccccc"
    EXPECT_EQ(info.textLines[2].characterCount, 1);
    EXPECT_FLOAT_EQ(info.textLines[2].top, 200 - 48);
    EXPECT_EQ(info.glyphs[8].box, (Rect{0, 200 - 48, 10, 24}));
}

// A line of spaces only is as high as its last character's size, an empty
// one as its line break's, and a line with other characters as its largest.
TEST(RichTextLayout, LineHeightsOfBlankAndSpaceOnlyLines) {
    ParsedText p = ParseRichText("<size=10>a</size>\n<size=30>\n</size><size=30> </size><size=40> </size>", 20,
                                 Color::white(), true);
    LaidOutText info;
    LayoutText(p, Rect{0, 0, 1000, 1000}, TextAlign::TopLeft, false, 1.0f, info);
    ASSERT_EQ(info.lineCount(), 3);
    const float want[] = {10, 30, 40};  // the empty line takes its line break's size
    for (int l = 0; l < 3; ++l) EXPECT_FLOAT_EQ(info.textLines[size_t(l)].height, want[l] * 1.2f) << l;
}

TEST_F(RichTextTest, LinkHitTestFindsEachOfThreeLinksAndNothingElsewhere) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* go = MakeRect("About", &canvas->transform());
    auto& rt = Rt(go);
    rt.SetLowerLeftAnchor({0, 0});
    rt.SetUpperRightAnchor({0, 0});
    rt.SetPivot({0, 0});
    rt.SetExtraSize({400, 400});
    rt.SetPivotOffset({100, 1000});
    auto* text = go->Attach<RichText>();
    text->fontSize = 20;
    text->text =
        "<size=26>Links:</size>\n"
        "• <link=https://a.example/terms><color=blue><u>Terms of Use</u></color></link>\n"
        "• <link=https://a.example/privacy><color=blue><u>Privacy Policy</u></color></link> and "
        "<link=https://a.example/stats><color=blue><u>Statistics</u></color></link>";
    // Line 1 is 31.2 high (size 26); lines 2 and 3 are 24 high. Glyphs are 10 wide.
    const float top = 1400;
    const float line2 = top - 31.2f - 12, line3 = top - 31.2f - 24 - 12;
    struct Case {
        Vector2 point;
        int index;
        const char* id;
    } cases[] = {
        {{100 + 2 * 10 + 5, line2}, 0, "https://a.example/terms"},
        {{100 + 13 * 10 + 5, line2}, 0, "https://a.example/terms"},
        {{100 + 14 * 10 + 5, line2}, -1, ""},  // just past the label
        {{100 + 2 * 10 + 5, line3}, 1, "https://a.example/privacy"},
        {{100 + 21 * 10 + 5, line3}, 2, "https://a.example/stats"},
        {{100 + 18 * 10 + 5, line3}, -1, ""},  // " and "
        {{100 + 5, top - 10}, -1, ""},          // the heading
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point);
        std::string id;
        EXPECT_EQ(TextLinks::LinkAt(*text, c.point, nullptr, &id), c.index);
        EXPECT_EQ(id, c.id);
    }
    EXPECT_EQ(text->laidOutText().linkCount(), 3);
    EXPECT_EQ(text->laidOutText().links()[1].label(), "Privacy Policy");
}

}  // namespace
