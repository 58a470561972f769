#pragma once
// RawImage: a texture drawn as it is, with a rectangle of texture coordinates.

#include <memory>

#include "zelto/ui/Graphic.h"

namespace zelto {

class Texture;

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    Rect textureArea{0, 0, 1, 1};

    Vector2 preferredSize() const override;
    void SizeToPicture() override;
};

}  // namespace zelto
