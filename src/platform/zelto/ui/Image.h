#pragma once
// Image: a sprite drawn simple, sliced, tiled or filled.

#include <memory>

#include "zelto/ui/Graphic.h"

namespace zelto {

class Sprite;

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    // The sprite drawn: the override when set, else `sprite`.
    std::shared_ptr<Sprite> overrideSprite() const { return mOverrideSprite ? mOverrideSprite : sprite; }
    void SetOverrideSprite(std::shared_ptr<Sprite> s) { mOverrideSprite = std::move(s); }

    // Limited to [0, 1].
    float fillAmount() const { return mFillAmount; }
    void SetFillAmount(float amount);

    // Sprite pixels per unit over the canvas's reference pixels per unit.
    float pixelsPerUnit() const;
    Vector2 preferredSize() const override;
    // Sizes the rectangle to the picture (anchors collapse to anchorMin, as the engine does).
    void SetNativeSize() override;

private:
    std::shared_ptr<Sprite> mOverrideSprite;
    float mFillAmount = 1.0f;
};

}  // namespace zelto
