/*
 * Connects the menu buttons to scene loads and to quitting the app. The about and camera scenes
 * are named by registered fields, while the menu scene's name is a constant.
 */
#include "shell/MenuController.h"

#include "zelto/Application.h"
#include "zelto/SceneManager.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(MenuController, "MenuController") {
    t.Field("SobreApp", &MenuController::SobreApp);
    t.Field("ARCamera", &MenuController::ARCamera);
    t.Operation("MainMenuScene", &MenuController::MainMenuScene);
    t.Operation("SobreAppScene", &MenuController::SobreAppScene);
    t.Operation("ARCameraScene", &MenuController::ARCameraScene);
    t.Operation("QuitApps", &MenuController::QuitApps);
}

// The main menu's name is fixed, whatever other scenes' fields say.
void MenuController::MainMenuScene() { zelto::SceneManager::Of(engine()).LoadScene(MAIN_MENU_SCENE); }

// The field is read at the moment of the call, so a changed name applies from the next press.
void MenuController::SobreAppScene() { zelto::SceneManager::Of(engine()).LoadScene(SobreApp); }

void MenuController::ARCameraScene() { zelto::SceneManager::Of(engine()).LoadScene(ARCamera); }

void MenuController::QuitApps() { zelto::Application::Of(engine()).Quit(); }
