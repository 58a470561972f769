/*
 * Puts marked-up text into the one rich text of a small overlay-canvas scene, taps a chosen word
 * and compares the addresses the application was asked to open with the expected ones. PointOf
 * joins the two halves: it turns visible words into a screen point through the layout's glyph
 * boxes, so the cases name words and not coordinates. The text has to be set before PointOf is
 * asked, because the point belongs to the current layout.
 */
#include "framework/HyperlinkHandler.h"

#include <gtest/gtest.h>

#include "framework/AboutScreenInfo.h"
#include "framework/ExperienceTestScenes.h"
#include "support/AppTest.h"
#include "zelto/ui/RectTransform.h"

namespace {

constexpr const char* SCENE = R"({"objects": [
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "Canvas", "layer": 5, "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
   "children": [
     {"name": "Description", "layer": 5,
      "transform": {"type": "RectTransform", "lowerLeftAnchor": [0, 0], "upperRightAnchor": [1, 1], "extraSize": [-40, -40]},
      "components": [{"type": "RichText", "fields": {"fontSize": 12}}, {"type": "HyperlinkHandler"}]}
   ]}
]})";

class HyperlinkHandlerTest : public testsupport::AppTest {
protected:
    HyperlinkHandlerTest() : build(dataDir / "scenes") {
        build.Add("About", SCENE);
        build.Install(scenes());
    }

    // The screen point at the middle of the first glyph of `needle` in the text's plain text.
    zelto::Vector2 PointOf(zelto::RichText& text, std::string_view needle) {
        const zelto::LaidOutText& info = text.laidOutText();
        // The search runs on the text without its tags and stops at the first match, so the needle
        // must be words the user sees, and the first place they occur is the one tapped.
        auto at = info.parsed.plainText.find(needle);
        EXPECT_NE(at, std::string::npos) << needle;
        // The match is a byte offset but glyphs are numbered by code point. With one three-byte
        // character in front of the needle the offset is 3 and the index 1. A needle that was not
        // found gives npos, the whole text is counted, and the search below looks for an index
        // past the last character.
        int index = zelto::CountCodePoints(std::string_view(info.parsed.plainText).substr(0, at));
        for (const zelto::GlyphInfo& g : info.glyphs)
            if (g.index == index) {
                // The middle of the box keeps the tap clear of the neighbouring glyphs. The world
                // position serves as the screen point because the canvas is an overlay without a
                // camera.
                zelto::Vector3 local{g.box.x + g.box.width / 2, g.box.y + g.box.height / 2, 0};
                zelto::Vector3 world = text.transform().toWorldMatrix().ApplyToPoint(local);
                return {world.x, world.y};
            }
        ADD_FAILURE() << "no glyph for " << needle;
        return {};
    }

    testsupport::TestBuild build;
};

TEST_F(HyperlinkHandlerTest, TappingALinkOpensItsAddressAndPlainTextOpensNothing) {
    AboutScreenInfo::RuntimeFacts facts;
    facts.trekoraVersion = "1.0";
    facts.zeltoVersion = "1.0";
    facts.fusionProvider = "UNKNOWN";
    facts.links = LegalLinks::Defaults();
    AboutScreenInfo info(facts);

    ASSERT_TRUE(LoadScene("About"));
    auto* handler = engine.FindFirst<HyperlinkHandler>();
    ASSERT_NE(handler, nullptr);
    Frames(1);
    ASSERT_NE(handler->richText(), nullptr);
    EXPECT_EQ(handler->canvasCamera(), nullptr);  // an overlay canvas
    zelto::RichText& text = *handler->richText();

    struct Case {
        const char* name;
        std::string content;
        std::string tapOn;  // text under the tap
        std::vector<std::string> opened;
    };
    // Written by hand instead of through LinkEntry, to give the handler a well-formed link whose
    // address has a file scheme. The tap lands on its visible words, and still nothing may be
    // opened.
    const std::string sneaky = "<link=file:///etc/passwd><color=blue><u>Local file</u></color></link>";
    // Many links: the last one is still found, and opens its own address.
    std::string many;
    // The numbers run from 10000 to 10999, all five digits long, so no item's name is the
    // beginning of another and the search for "Item 10999" can match the last link alone.
    for (int k = 0; k < 1000; ++k) {
        const std::string n = std::to_string(10000 + k);
        many += AboutScreenInfo::LinkEntry("https://www.korvamo.com.br/" + n, "Item " + n) + " ";
    }
    // A sequence cut in two by a tag is two bad characters to the mark-up and
    // to the layout alike, so the tap lands on the link's own glyphs.
    const std::string damaged =
        "\xE2\x82<b>\xAC</b> \xF0\x9F " + AboutScreenInfo::LinkEntry("https://www.korvamo.com.br/d", "Damaged");
    const Case cases[] = {
        {"privacy policy entry", info.GetDescription("ImageTargets"), "Privacy Policy", {facts.links.privacyPolicy}},
        {"target sheets", info.GetDescription("ImageTargets"), "Target PDFs", {AboutScreenInfo::TARGET_PDFS_URL}},
        {"plain text", info.GetDescription("ImageTargets"), "Description:", {}},
        {"a link that is no web address is refused", "See " + sneaky, "Local file", {}},
        {"the last of a thousand links", many, "Item 10999", {"https://www.korvamo.com.br/10999"}},
        {"a link after invalid UTF-8", damaged, "Damaged", {"https://www.korvamo.com.br/d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scene and one application, so addresses opened by the case before
        // would otherwise be counted again.
        zelto::Application::Of(engine).ClearOpenedUrls();
        text.SetText(c.content);
        Tap(PointOf(text, c.tapOn));
        EXPECT_EQ(openedUrls(), c.opened);
    }
}

TEST_F(HyperlinkHandlerTest, ReleaseAwayFromTheLinkOpensNothing) {
    ASSERT_TRUE(LoadScene("About"));
    Frames(1);
    auto* handler = engine.FindFirst<HyperlinkHandler>();
    zelto::RichText& text = *handler->richText();
    text.SetText("Plain words, then " + AboutScreenInfo::LinkEntry("https://www.korvamo.com.br/x", "a link") + ".");
    zelto::Vector2 onLink = PointOf(text, "a link");
    zelto::Vector2 onPlain = PointOf(text, "Plain");
    // Press and release get a frame each, so that the event system sees two separate changes of
    // the pointer.
    input().SetPointer(onLink, true);
    Frames(1);
    input().SetPointer(onPlain, false);
    Frames(1);
    EXPECT_TRUE(openedUrls().empty());
    // And the other way round: pressed on plain text, released on the link.
    input().SetPointer(onPlain, true);
    Frames(1);
    input().SetPointer(onLink, false);
    Frames(1);
    // The list was not cleared between the two gestures, so a single entry also shows that the
    // first one added nothing. The text under the release decides, not the text under the press.
    EXPECT_EQ(openedUrls(), std::vector<std::string>{"https://www.korvamo.com.br/x"});
}

}  // namespace
