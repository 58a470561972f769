/*
 * Waits LoadingDelay seconds after the component starts, then loads the scene whose build index is
 * one above that of the scene active at that moment.
 */
#include "framework/AsyncSceneLoader.h"

#include "zelto/SceneManager.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(AsyncSceneLoader, "AsyncSceneLoader") { t.Field("LoadingDelay", &AsyncSceneLoader::LoadingDelay); }

void AsyncSceneLoader::OnStart() { StartRoutine(LoadNextSceneAfterDelay(LoadingDelay)); }

zelto::Routine AsyncSceneLoader::LoadNextSceneAfterDelay(float seconds) {
    co_await zelto::WaitSeconds{seconds};
    auto& scenes = zelto::SceneManager::Of(engine());
    scenes.LoadScene(scenes.ActiveScene().buildIndex() + 1);
}
