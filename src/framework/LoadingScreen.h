#pragma once
// The loading scene: a turning spinner while the chosen scene loads in the
// background; activation waits until the load reaches 0.9.
//
// SceneToLoad is the app static (AppStatics) that carries the choice from the
// menu to this scene. It outlives scene loads and is never cleared after use.

#include <memory>
#include <string>

#include "zelto/Engine.h"
#include "zelto/SceneManager.h"
#include "zelto/ui/RawImage.h"

class LoadingScreen : public zelto::SwitchableComponent {
public:
    static constexpr const char* LOADING_SCENE = "2-Loading";
    // Progress at which a background load waits for activation.
    static constexpr float READY_PROGRESS = 0.9f;
    static constexpr float SPINNER_DEGREES_PER_SECOND = 90.0f;

    // The scene to load next; empty means the next scene in build order.
    static const std::string& SceneToLoad(zelto::Engine& engine);
    static void SetSceneToLoad(zelto::Engine& engine, std::string sceneName);

    // Loads the loading scene in the background, activating as soon as it is loaded.
    static void Run(zelto::Engine& engine);

    void OnStart() override;
    void OnUpdate() override;

    // --- read by tests ---
    zelto::RawImage* spinnerImage() const { return mSpinnerImage.get(); }
    const std::shared_ptr<zelto::BackgroundLoad>& asyncOperation() const { return mAsyncOperation; }
    bool sceneReadyToActivate() const { return mSceneReadyToActivate; }

private:
    zelto::Routine LoadScene();

    zelto::Ref<zelto::RawImage> mSpinnerImage;
    std::shared_ptr<zelto::BackgroundLoad> mAsyncOperation;
    bool mSceneReadyToActivate = false;
};
