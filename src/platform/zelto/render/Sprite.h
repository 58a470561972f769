#pragma once
// Sprites: a rectangle of a texture with a pivot and a pixels-per-unit scale.
// Sprite assets are assets/sprites/NAME.json:
//
//   {"texture": "Logo", "rect": [0, 0, 256, 128], "pivot": [0.5, 0.5], "pixelsPerUnit": 100}
//
// Without "rect" the sprite covers the whole texture; the pivot is normalised.

#include <memory>
#include <string>

#include "zelto/Math.h"

namespace zelto {

class PixelTexture;

class Sprite {
public:
    Sprite(std::shared_ptr<PixelTexture> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
    static std::shared_ptr<Sprite> Create(std::shared_ptr<PixelTexture> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f) {
        return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
    }

    std::string name;
    const std::shared_ptr<PixelTexture>& texture() const { return mTexture; }
    const Rect& rect() const { return mRect; }
    // Normalised pivot in the rect (0..1), and in pixels from the rect's corner.
    Vector2 normalizedPivot() const { return mPivot; }
    Vector2 pivot() const { return {mPivot.x * mRect.width, mPivot.y * mRect.height}; }
    float pixelsPerUnit() const { return mPixelsPerUnit; }
    // Size in world units.
    Vector2 size() const { return {mRect.width / mPixelsPerUnit, mRect.height / mPixelsPerUnit}; }

private:
    std::shared_ptr<PixelTexture> mTexture;
    Rect mRect;
    Vector2 mPivot;
    float mPixelsPerUnit;
};

}  // namespace zelto
