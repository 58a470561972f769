#pragma once
// Stacks the active children of a rectangle from its top down (or from its
// left across), each at its own height (width), `spacing` apart, after
// `padding`. Children added at run time (buttons made for a list) take
// their place in the late step of the frame they come in, or at Arrange().

#include "zelto/Component.h"
#include "zelto/Math.h"

namespace zelto {

class StackLayout : public Component {
public:
    enum class Direction { Down, Across };
    Direction direction = Direction::Down;
    float spacing = 10.0f;
    float padding = 0.0f;

    void Arrange();
    void OnLateUpdate() override { Arrange(); }
};

}  // namespace zelto
