#pragma once
// The back key of an experience scene: runs the scene's back listeners, then
// loads the scene named in the editor (unless it is the one already shown).

#include <string>

#include "zelto/Engine.h"
#include "zelto/Event.h"

class NavigationHandler : public zelto::SwitchableComponent {
public:
    // The editor replaces the placeholder with the scene the back key loads.
    std::string BackButtonNavigation = "[Name of Scene To Load]";
    // Runs before the navigation, also when no scene change follows.
    zelto::Event<> OnBackButtonPressed;

    void OnUpdate() override;

    // A UI button may be bound to it as well.
    void HandleBackButtonPressed();

private:
    void LoadScene(const std::string& sceneName);
};
