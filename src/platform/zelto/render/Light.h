#pragma once
// Lights and the scene's ambient lighting.

#include "zelto/Component.h"
#include "zelto/Math.h"

namespace zelto {

enum class LightKind { Spot, Directional, Point, Area };

class Light : public SwitchableComponent {
public:
    LightKind type = LightKind::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;
    float coneAngle = 30.0f;
};

// Scene-wide render values. One set per process, since every scene shares one light
// setting; tests reset it.
class SceneLighting {
public:
    static float ambientIntensity;
    static Color ambientColor;
    static void Reset();
};

}  // namespace zelto
