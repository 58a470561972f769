/*
 * Maps the scene's orientation setting to the engine's and applies it in the creation step;
 * changing the field later has no effect by itself.
 */
#include "framework/SceneOrientation.h"

#include "zelto/Screen.h"
#include "zelto/TypeRegistry.h"

// A new enumerator needs a name here and a case in OnCreate; without the case it falls to the
// default and leaves the orientation as it was.
ZELTO_ENUM(SceneOrientation::Orientation, "SceneOrientation.Orientation",
           {{"AUTOROTATION", SceneOrientation::Orientation::AUTOROTATION},
            {"PORTRAIT", SceneOrientation::Orientation::PORTRAIT},
            {"LANDSCAPE", SceneOrientation::Orientation::LANDSCAPE}});

ZELTO_COMPONENT(SceneOrientation, "SceneOrientation") {
    t.Field("sceneOrientation", &SceneOrientation::sceneOrientation);
}

void SceneOrientation::OnCreate() {
    switch (sceneOrientation) {
        case Orientation::AUTOROTATION: zelto::Screen::Of(engine()).SetOrientation(zelto::ScreenOrientation::AutoRotation); break;
        case Orientation::PORTRAIT: zelto::Screen::Of(engine()).SetOrientation(zelto::ScreenOrientation::Portrait); break;
        case Orientation::LANDSCAPE: zelto::Screen::Of(engine()).SetOrientation(zelto::ScreenOrientation::LandscapeLeft); break;
        default: break;  // an undeclared value changes nothing
    }
}
