#include "shell/Splashcontrol.h"

#include "zelto/Log.h"
#include "zelto/SceneManager.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(Splashcontrol, "Splashcontrol") {
    t.Field("splashImage", &Splashcontrol::splashImage);
    t.Field("loadLevel", &Splashcontrol::loadLevel);
}

void Splashcontrol::OnStart() { StartRoutine(Splash()); }

zelto::Routine Splashcontrol::Splash() {
    if (!splashImage) {
        zelto::Log::Error("Splashcontrol: splashImage is not set.");
        co_return;
    }
    // Invisible from the first frame, whatever the editor gave the image.
    splashImage->SetRenderedAlpha(0.0f);
    FadeIn();
    co_await zelto::WaitSeconds{3.0f};
    FadeOut();
    // The next scene replaces this one while the logo is still fading out.
    co_await zelto::WaitSeconds{2.0f};
    zelto::SceneManager::Of(engine()).LoadScene(loadLevel);
}

void Splashcontrol::FadeIn() {
    if (splashImage) splashImage->FadeAlphaTo(1.0f, 1.5f, false);
}

void Splashcontrol::FadeOut() {
    if (splashImage) splashImage->FadeAlphaTo(0.0f, 2.5f, false);
}
