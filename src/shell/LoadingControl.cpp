/*
 * Raises a percentage with game time, shows it as the bar's fill, and asks for the main menu once
 * it reaches 100. The amount follows speed alone and does not measure any loading work.
 */
#include "shell/LoadingControl.h"

#include "zelto/Log.h"
#include "zelto/SceneManager.h"
#include "zelto/Text.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/Image.h"

// The header names this struct as a friend, which lets it register the private currentAmount and
// speed.
struct LoadingControlFields {
    static void Describe(zelto::TypeBuilder<LoadingControl>& t) {
        t.Field("LoadingBar", &LoadingControl::LoadingBar);
        t.Field("MainMenuScene", &LoadingControl::MainMenuScene);
        t.Field("currentAmount", &LoadingControl::currentAmount);
        t.Field("speed", &LoadingControl::speed);
    }
};

ZELTO_COMPONENT(LoadingControl, "LoadingControl") { LoadingControlFields::Describe(t); }

void LoadingControl::OnUpdate() {
    if (currentAmount < 100.0f) {
        // With a speed of 25 the bar needs about four seconds, whatever the frame rate.
        currentAmount += speed * engine().time().frameTime();
        zelto::Log::Info(zelto::ToString(static_cast<int>(currentAmount)));
    } else {
        // Asked again every frame until the scene switch ends this component.
        zelto::SceneManager::Of(engine()).LoadScene(MainMenuScene);
    }
    // The bar is checked after the progress step, so a missing bar does not keep the menu from
    // loading.
    if (!LoadingBar) {
        zelto::Log::Error("LoadingControl: LoadingBar is not set.");
        return;
    }
    auto* image = LoadingBar->FindComponent<zelto::Image>();
    if (!image) {
        zelto::Log::Error("LoadingControl: LoadingBar '" + LoadingBar->sceneObject().name() + "' has no Image.");
        return;
    }
    image->SetFillAmount(currentAmount / 100.0f);
}
