#pragma once
// The app's own statics: the few values the app's components share across
// scenes and instances (the scene chosen for loading, the status-line
// instance, and those of later components). They live here, in one place,
// one set per engine, so that two engines in one process never see each
// other's, and Reset() clears them all at once (tests start from it).

#include <string>

#include "zelto/Engine.h"
#include "zelto/Object.h"

class StatusMessage;
namespace zelto {
class Camera;
}

struct AppStatics {
    // The experience scene the loading screen loads next ("" for none).
    std::string sceneToLoad;
    // The status line of the current scene; a destroyed one reads as none.
    zelto::Ref<StatusMessage> statusMessage;
    // The AR camera the effects last found (VFX::ARCameraUtil); a destroyed one reads as none.
    zelto::Ref<zelto::Camera> arBehaviourCamera;

    void Reset() { *this = AppStatics{}; }

    // The engine's set, made on first use.
    static AppStatics& Of(zelto::Engine& engine) {
        if (AppStatics* existing = engine.Get<AppStatics>()) return *existing;
        return engine.Set(std::make_shared<AppStatics>());
    }
};
