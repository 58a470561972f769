#include "zelto/ui/Text.h"

#include "zelto/TypeRegistry.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/RectTransformUtility.h"
#include "zelto/ui/RichText.h"

namespace zelto {

const TextInfo& TextGraphic::textInfo() const {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{0, 0, 0, 0};
    bool fresh = mLaidOut && mKey.text == text && mKey.fontSize == fontSize && mKey.richText == richText &&
                 mKey.alignment == alignment && mKey.wrap == enableWordWrapping && mKey.lineSpacing == lineSpacing &&
                 mKey.rect == r && mKey.color == color;
    if (!fresh) {
        mInfo.parsed = ParseRichText(text, fontSize, color, richText);
        LayoutText(mInfo.parsed, r, alignment, enableWordWrapping, lineSpacing, mInfo);
        mKey = Key{text, fontSize, richText, alignment, enableWordWrapping, lineSpacing, r, color};
        mLaidOut = true;
    }
    return mInfo;
}

Vector2 TextGraphic::preferredSize() const {
    TextInfo info;
    info.parsed = ParseRichText(text, fontSize, color, richText);
    LayoutText(info.parsed, Rect{0, 0, 0, 0}, TextAnchor::UpperLeft, false, lineSpacing, info);
    return info.size;
}

int TextUtilities::FindIntersectingLink(const TextGraphic& text, Vector2 screenPoint, Camera* camera,
                                        std::string* linkId) {
    RectTransform* rt = text.rectTransform();
    if (!rt) return -1;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screenPoint, camera, local)) return -1;
    const TextInfo& info = text.textInfo();
    for (const GlyphInfo& g : info.characterInfo) {
        if (g.link < 0 || !g.box.Contains(local)) continue;
        if (linkId) *linkId = info.linkInfo()[g.link].GetLinkID();
        return g.link;
    }
    return -1;
}

ZELTO_ENUM(TextAnchor, "TextAnchor",
           {{"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
            {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
            {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
            {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
            {"LowerRight", TextAnchor::LowerRight}});

ZELTO_COMPONENT(TextGraphic, "TextGraphic") {
    t.Base<Graphic>();
    t.Field("text", &TextGraphic::text);
    t.Field("fontSize", &TextGraphic::fontSize);
    t.Field("richText", &TextGraphic::richText);
    t.Field("alignment", &TextGraphic::alignment);
    t.Field("enableWordWrapping", &TextGraphic::enableWordWrapping);
    t.Field("lineSpacing", &TextGraphic::lineSpacing);
    t.Operation("SetText", &TextGraphic::SetText);
}

ZELTO_COMPONENT(Text, "Text") {
    t.Base<TextGraphic>();
    // The plain text's name for the mark-up flag.
    t.Field("supportRichText", &Text::richText);
}

ZELTO_COMPONENT(RichText, "RichText") { t.Base<TextGraphic>(); }

}  // namespace zelto
