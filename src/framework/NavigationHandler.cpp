/*
 * Turns the release of the back key into a notification followed by a scene change, which is left
 * out when the target scene is already active.
 */
#include "framework/NavigationHandler.h"

#include "zelto/Input.h"
#include "zelto/SceneManager.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(NavigationHandler, "NavigationHandler") {
    t.Field("BackButtonNavigation", &NavigationHandler::BackButtonNavigation);
    t.Field("OnBackButtonPressed", &NavigationHandler::OnBackButtonPressed);
    t.Operation("HandleBackButtonPressed", &NavigationHandler::HandleBackButtonPressed);
}

void NavigationHandler::OnUpdate() {
    // The device's back key arrives as escape.
    if (zelto::Input::Of(engine()).KeyWentUp(zelto::InputKey::Escape)) HandleBackButtonPressed();
}

void NavigationHandler::HandleBackButtonPressed() {
    // Listeners run first and on every call, even when no scene is loaded afterwards.
    OnBackButtonPressed.Invoke();
    auto& scenes = zelto::SceneManager::Of(engine());
    if (scenes.ActiveScene().name() != BackButtonNavigation) LoadScene(BackButtonNavigation);
}

void NavigationHandler::LoadScene(const std::string& sceneName) {
    // With an empty BackButtonNavigation, the key still notifies listeners but the scene stays.
    if (sceneName.empty()) return;
    zelto::SceneManager::Of(engine()).LoadScene(sceneName);
}
