#pragma once
// Image: a sprite stretched over its rectangle, or only partly filled in.

#include <memory>

#include "zelto/ui/Graphic.h"

namespace zelto {

class Sprite;

class Image : public Graphic {
public:
    enum class Type { Stretched, PartlyFilled };
    enum class FillPattern { Horizontal, Vertical, Radial };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Stretched;
    FillPattern fillPattern = FillPattern::Radial;

    // The sprite drawn: the override picture when set, else `sprite`.
    std::shared_ptr<Sprite> drawnSprite() const { return mOverridePicture ? mOverridePicture : sprite; }
    void SetOverridePicture(std::shared_ptr<Sprite> s) { mOverridePicture = std::move(s); }

    // Limited to [0, 1].
    float fillAmount() const { return mFillAmount; }
    void SetFillAmount(float amount);

    // Sprite pixels per unit over the canvas's reference pixels per unit.
    float pixelsPerUnit() const;
    Vector2 preferredSize() const override;
    // Sizes the rectangle to the picture; the upper-right anchor moves onto the lower-left
    // one, so the size no longer depends on the parent.
    void SizeToPicture() override;

private:
    std::shared_ptr<Sprite> mOverridePicture;
    float mFillAmount = 1.0f;
};

}  // namespace zelto
