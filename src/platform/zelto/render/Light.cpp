#include "zelto/render/Light.h"

#include "zelto/TypeRegistry.h"

namespace zelto {

float RenderSettings::ambientIntensity = 1.0f;
Color RenderSettings::ambientLight{0.212f, 0.227f, 0.259f, 1.0f};

void RenderSettings::Reset() {
    ambientIntensity = 1.0f;
    ambientLight = {0.212f, 0.227f, 0.259f, 1.0f};
}

ZELTO_ENUM(LightType, "LightType",
           {{"Spot", LightType::Spot}, {"Directional", LightType::Directional}, {"Point", LightType::Point},
            {"Area", LightType::Area}});

ZELTO_COMPONENT(Light, "Light") {
    t.Field("type", &Light::type);
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("range", &Light::range);
    t.Field("spotAngle", &Light::spotAngle);
    t.Operation("SetEnabled", &Light::SetEnabled);
}

}  // namespace zelto
