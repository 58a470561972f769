/*
 * Registers the light component and its kinds under the names scene files use, and keeps one set
 * of ambient lighting values on each engine.
 */
#include "zelto/render/Light.h"

#include <memory>

#include "zelto/Engine.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

SceneLighting& SceneLighting::Of(Engine& engine) {
    // Creation happens only when the engine holds none yet, so later calls reach the same object
    // and see earlier changes.
    if (SceneLighting* lighting = engine.Get<SceneLighting>()) return *lighting;
    return engine.Set(std::make_shared<SceneLighting>());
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
