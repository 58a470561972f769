#include "zelto/render/Light.h"

#include "zelto/TypeRegistry.h"

namespace zelto {

float SceneLighting::ambientIntensity = 1.0f;
Color SceneLighting::ambientColor{0.212f, 0.227f, 0.259f, 1.0f};

void SceneLighting::Reset() {
    ambientIntensity = 1.0f;
    ambientColor = {0.212f, 0.227f, 0.259f, 1.0f};
}

ZELTO_ENUM(LightKind, "LightKind",
           {{"Spot", LightKind::Spot}, {"Directional", LightKind::Directional}, {"Point", LightKind::Point},
            {"Area", LightKind::Area}});

ZELTO_COMPONENT(Light, "Light") {
    t.Field("type", &Light::type);
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("range", &Light::range);
    t.Field("coneAngle", &Light::coneAngle);
    t.Operation("SetEnabled", &Light::SetEnabled);
}

}  // namespace zelto
