#pragma once
// UI texts. TextGraphic holds what both kinds share: the text (UTF-8), font
// size, rich-text flag, alignment and wrapping, and the layout, computed when
// one of them or the rectangle changes. Text is the plain UI text; RichText
// (RichText.h) is the rich-text kind that answers link hit tests.

#include <string>

#include "zelto/ui/Graphic.h"
#include "zelto/ui/TextLayout.h"

namespace zelto {

class TextGraphic : public Graphic {
public:
    std::string text;
    float fontSize = 14;
    bool richText = true;
    TextAlign alignment = TextAlign::TopLeft;
    bool wrapWords = true;
    float lineHeightScale = 1.0f;

    void SetText(std::string value) { text = std::move(value); }
    // The layout in the rectangle's local space (recomputed when stale).
    const LaidOutText& laidOutText() const;
    // Size the text needs without wrapping.
    Vector2 preferredSize() const override;
    const TextGraphic* asText() const override { return this; }

private:
    struct Key {
        std::string text;
        float fontSize = 0;
        bool richText = false;
        TextAlign alignment = TextAlign::TopLeft;
        bool wrap = false;
        float lineHeightScale = 0;
        Rect rect;
        Color color;
        const TextMeasure* measure = nullptr;
        bool operator==(const Key&) const = default;
    };
    mutable Key mKey;
    mutable bool mLaidOut = false;
    mutable LaidOutText mInfo;
};

class Text : public TextGraphic {};

}  // namespace zelto
