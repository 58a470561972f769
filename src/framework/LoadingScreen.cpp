#include "framework/LoadingScreen.h"

#include "framework/AppStatics.h"

#include "zelto/Application.h"
#include "zelto/Log.h"
#include "zelto/Text.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/RectTransform.h"

ZELTO_COMPONENT(LoadingScreen, "LoadingScreen") {}

const std::string& LoadingScreen::SceneToLoad(zelto::Engine& engine) { return AppStatics::Of(engine).sceneToLoad; }

void LoadingScreen::SetSceneToLoad(zelto::Engine& engine, std::string sceneName) {
    AppStatics::Of(engine).sceneToLoad = std::move(sceneName);
}

void LoadingScreen::Run(zelto::Engine& engine) {
    auto op = zelto::SceneManager::Of(engine).LoadSceneInBackground(LOADING_SCENE);
    if (op) op->activateWhenReady = true;
}

void LoadingScreen::OnStart() {
    mSpinnerImage = FindInSubtree<zelto::RawImage>();
    zelto::Application::Of(engine()).SetSceneLoadPriority(zelto::LoadPriority::Low);
    StartRoutine(LoadScene());
}

zelto::Routine LoadingScreen::LoadScene() {
    auto& scenes = zelto::SceneManager::Of(engine());
    const std::string& sceneToLoad = SceneToLoad(engine());
    if (sceneToLoad.empty())
        mAsyncOperation = scenes.LoadSceneInBackground(scenes.ActiveScene().buildIndex() + 1);
    else
        mAsyncOperation = scenes.LoadSceneInBackground(sceneToLoad);
    // A scene the build lacks: the engine has logged it; the spinner keeps turning.
    if (!mAsyncOperation) co_return;
    mAsyncOperation->activateWhenReady = false;
    // Done only after the frame step below allows activation.
    std::shared_ptr<zelto::BackgroundLoad> op = mAsyncOperation;
    while (!op->isFinished()) co_await zelto::NextFrame{};
}

void LoadingScreen::OnUpdate() {
    if (zelto::RawImage* spinner = mSpinnerImage.get()) {
        if (mSceneReadyToActivate)
            spinner->SetEnabled(false);
        else
            spinner->transform().Rotate(0.0f, 0.0f, SPINNER_DEGREES_PER_SECOND * engine().time().frameTime());
    }
    if (!mAsyncOperation) return;
    // A load whose scene file failed is over (the engine logged why): stay
    // here as with an unknown scene, without logging progress that never moves.
    if (!mAsyncOperation->error().empty()) {
        mAsyncOperation.reset();
        return;
    }
    const float progress = mAsyncOperation->progress();
    if (progress < READY_PROGRESS) {
        const std::string percent = zelto::ToString(progress * 100.0f, zelto::Culture::Of(engine()));
        zelto::Log::Info("Scene Loading Progress: " + percent + "%");
    } else {
        mSceneReadyToActivate = true;
        mAsyncOperation->activateWhenReady = true;
    }
}
