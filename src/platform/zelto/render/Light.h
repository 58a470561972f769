#pragma once
// Lights and the scene's ambient lighting.

#include "zelto/Component.h"
#include "zelto/Math.h"

namespace zelto {

enum class LightType { Spot, Directional, Point, Area };

class Light : public Behaviour {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
};

// Scene-wide render values. One set per process, as the engine keeps it; tests reset it.
class RenderSettings {
public:
    static float ambientIntensity;
    static Color ambientLight;
    static void Reset();
};

}  // namespace zelto
