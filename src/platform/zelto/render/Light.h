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

class Engine;

// Scene-wide render values: one set per engine, shared by every scene it loads.
class SceneLighting {
public:
    // The engine's set, made with the defaults on first use.
    static SceneLighting& Of(Engine& engine);

    float ambientIntensity = 1.0f;
    Color ambientColor{0.212f, 0.227f, 0.259f, 1.0f};
};

}  // namespace zelto
