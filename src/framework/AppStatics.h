#pragma once
// The app's own statics: the few values the app's components share across
// scenes and instances (the scene chosen for loading, the status-line
// instance, and those of later components). They live here, in one place,
// one set per engine, so that two engines in one process never see each
// other's, and Reset() clears them all at once (tests start from it).

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "zelto/Engine.h"
#include "zelto/Object.h"

class StatusMessage;
namespace zelto {
class Camera;
class PixelTexture;
}

struct AppStatics {
    // The experience scene the loading screen loads next ("" for none).
    std::string sceneToLoad;
    // The status line of the current scene; a destroyed one reads as none.
    zelto::Ref<StatusMessage> statusMessage;
    // TouchHandler's last touch count that was 0 or 2 or more; each scene's
    // handler starts it from 0.
    int lastTouchCount = 0;
    // The AR camera the effects last found (VFX::ARCameraUtil); a destroyed one reads as none.
    zelto::Ref<zelto::Camera> arBehaviourCamera;
    // Instance-image textures of coded markers made so far, by the ID's data
    // type and text (two types may share a text, not a texture); renewed by
    // every start of a CodetagHandler.
    std::map<std::pair<int, std::string>, std::shared_ptr<zelto::PixelTexture>> codetagInstanceTextures;

    void Reset() { *this = AppStatics{}; }

    // The engine's set, made on first use.
    static AppStatics& Of(zelto::Engine& engine) {
        if (AppStatics* existing = engine.Get<AppStatics>()) return *existing;
        return engine.Set(std::make_shared<AppStatics>());
    }
};
