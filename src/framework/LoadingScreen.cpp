#include "framework/LoadingScreen.h"

#include "zelto/Application.h"
#include "zelto/Log.h"
#include "zelto/Text.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/RectTransform.h"

std::string LoadingScreen::sSceneToLoad;

ZELTO_COMPONENT(LoadingScreen, "LoadingScreen") {}

void LoadingScreen::Run() {
    auto op = zelto::SceneManager::Current().LoadSceneAsync(LOADING_SCENE);
    if (op) op->allowSceneActivation = true;
}

void LoadingScreen::OnStart() {
    mSpinnerImage = GetComponentInChildren<zelto::RawImage>();
    zelto::Application::SetBackgroundLoadingPriority(zelto::ThreadPriority::Low);
    StartRoutine(LoadScene());
}

zelto::Routine LoadingScreen::LoadScene() {
    auto& scenes = zelto::SceneManager::Current();
    if (sSceneToLoad.empty())
        mAsyncOperation = scenes.LoadSceneAsync(scenes.GetActiveScene().buildIndex() + 1);
    else
        mAsyncOperation = scenes.LoadSceneAsync(sSceneToLoad);
    // A scene the build lacks: the engine has logged it; the spinner keeps turning.
    if (!mAsyncOperation) co_return;
    mAsyncOperation->allowSceneActivation = false;
    // Done only after the frame step below allows activation.
    std::shared_ptr<zelto::AsyncOperation> op = mAsyncOperation;
    while (!op->isDone()) co_await zelto::NextFrame{};
}

void LoadingScreen::OnUpdate() {
    if (zelto::RawImage* spinner = mSpinnerImage.get()) {
        if (mSceneReadyToActivate)
            spinner->SetEnabled(false);
        else
            spinner->transform().Rotate(0.0f, 0.0f, SPINNER_DEGREES_PER_SECOND * engine().time().deltaTime());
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
        zelto::Log::Info("Scene Loading Progress: " + zelto::ToString(progress * 100.0f) + "%");
    } else {
        mSceneReadyToActivate = true;
        mAsyncOperation->allowSceneActivation = true;
    }
}
