#pragma once
// Turns its object while a finger drags anywhere on the screen.

#include "zelto/Engine.h"

class Rotacionar : public zelto::SwitchableComponent {
public:
    static constexpr float DEGREES_PER_PIXEL_SECOND = 5.0f;

    void OnUpdate() override;
};
