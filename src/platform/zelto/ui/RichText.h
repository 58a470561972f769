#pragma once
// RichText: the rich-text UI text (mark-up on by default), with link hit tests.

#include "zelto/ui/Text.h"

namespace zelto {

class Camera;

class RichText : public TextGraphic {
public:
    RichText() { fontSize = 36; }
};

namespace TextLinks {
// The index of the link under a screen point, or -1; the text's canvas is seen
// through `camera` (null for an overlay). With linkAddress, the link's id too.
int LinkAt(const TextGraphic& text, Vector2 screenPoint, Camera* camera, std::string* linkAddress = nullptr);
}  // namespace TextLinks

}  // namespace zelto
