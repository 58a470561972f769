#pragma once
// Main-menu buttons: the about scene, the AR camera scene, back to the menu, quit.

#include <string>

#include "zelto/Engine.h"

class MenuController : public zelto::SwitchableComponent {
public:
    static constexpr const char* MAIN_MENU_SCENE = "MainMenu";

    std::string SobreApp;
    std::string ARCamera;

    void MainMenuScene();
    void SobreAppScene();
    void ARCameraScene();
    void QuitApps();
};
