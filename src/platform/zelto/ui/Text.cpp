/*
 * Turns a text graphic's fields into laid-out glyphs on demand and finds the link under a screen
 * point. The layout is cached with a copy of every input it came from, and a mismatch in any of
 * them triggers a new parse and layout, so fields can be assigned directly without a dirty flag.
 * Link hit tests read the same cached glyph boxes.
 */
#include "zelto/ui/Text.h"

#include "zelto/Engine.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/ScreenRects.h"
#include "zelto/ui/RichText.h"

namespace zelto {

const LaidOutText& TextGraphic::laidOutText() const {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{0, 0, 0, 0};
    TextMeasure* measure = engine().Get<TextMeasure>();
    bool fresh = mLaidOut && mKey.text == text && mKey.fontSize == fontSize && mKey.richText == richText &&
                 mKey.alignment == alignment && mKey.wrap == wrapWords && mKey.lineHeightScale == lineHeightScale &&
                 mKey.rect == r && mKey.color == color && mKey.measure == measure;
    if (!fresh) {
        // Parsing comes first because LayoutText reads the runs out of the same mInfo it fills
        // with glyphs and lines.
        mInfo.parsed = ParseRichText(text, fontSize, color, richText);
        LayoutText(mInfo.parsed, r, alignment, wrapWords, lineHeightScale, mInfo, measure);
        mKey = Key{text, fontSize, richText, alignment, wrapWords, lineHeightScale, r, color, measure};
        mLaidOut = true;
    }
    return mInfo;
}

// Lays out into a local result with wrapping off, so the cached layout for the real rectangle
// stays untouched. The empty rectangle does no harm: without wrapping its width is not used, and
// the size comes from the lines alone.
Vector2 TextGraphic::preferredSize() const {
    LaidOutText info;
    info.parsed = ParseRichText(text, fontSize, color, richText);
    LayoutText(info.parsed, Rect{0, 0, 0, 0}, TextAlign::TopLeft, false, lineHeightScale, info,
               engine().Get<TextMeasure>());
    return info.size;
}

// Returns the link's index in the layout, or -1 when there is no rectangle, the point can't be
// mapped or no linked glyph holds it. linkAddress is written only on a hit.
int TextLinks::LinkAt(const TextGraphic& text, Vector2 screenPoint, Camera* camera,
                                        std::string* linkAddress) {
    RectTransform* rt = text.rectTransform();
    if (!rt) return -1;
    Vector2 local;
    // Glyph boxes are in the rectangle's local space, so the point has to be brought there before
    // the comparison.
    if (!ScreenRects::ScreenToRectLocal(*rt, screenPoint, camera, local)) return -1;
    const LaidOutText& info = text.laidOutText();
    for (const GlyphInfo& g : info.glyphs) {
        if (g.link < 0 || !g.box.Contains(local)) continue;
        if (linkAddress) *linkAddress = info.links()[g.link].address();
        return g.link;
    }
    return -1;
}

ZELTO_ENUM(TextAlign, "TextAlign",
           {{"TopLeft", TextAlign::TopLeft}, {"TopCenter", TextAlign::TopCenter},
            {"TopRight", TextAlign::TopRight}, {"CenterLeft", TextAlign::CenterLeft},
            {"Center", TextAlign::Center}, {"CenterRight", TextAlign::CenterRight},
            {"BottomLeft", TextAlign::BottomLeft}, {"BottomCenter", TextAlign::BottomCenter},
            {"BottomRight", TextAlign::BottomRight}});

ZELTO_COMPONENT(TextGraphic, "TextGraphic") {
    t.Base<Graphic>();
    t.Field("text", &TextGraphic::text);
    t.Field("fontSize", &TextGraphic::fontSize);
    t.Field("richText", &TextGraphic::richText);
    t.Field("alignment", &TextGraphic::alignment);
    t.Field("wrapWords", &TextGraphic::wrapWords);
    t.Field("lineHeightScale", &TextGraphic::lineHeightScale);
    t.Operation("SetText", &TextGraphic::SetText);
}

ZELTO_COMPONENT(Text, "Text") { t.Base<TextGraphic>(); }

ZELTO_COMPONENT(RichText, "RichText") { t.Base<TextGraphic>(); }

}  // namespace zelto
