/*
 * An about screen gets its texts when the AR engine reports initialized. OnStart subscribes to
 * that report, the handler builds a fresh AboutScreenInfo and writes title and description into
 * the widgets below this object, and OnDestroy unsubscribes. The keys are handled in OnUpdate
 * whether or not the report has come, so the user can leave before the texts are there.
 */
#include "framework/AboutManager.h"

#include "framework/AboutScreenInfo.h"
#include "trekora/ArEngine.h"
#include "zelto/Application.h"
#include "zelto/Input.h"
#include "zelto/Log.h"
#include "zelto/SceneManager.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/RichText.h"
#include "zelto/ui/Text.h"

ZELTO_COMPONENT(AboutManager, "AboutManager") {
    t.Field("AboutScreenSampleInfo", &AboutManager::AboutScreenSampleInfo);
    t.Operation("LoadNextScene", &AboutManager::LoadNextScene);
}

void AboutManager::OnStart() {
    zelto::Ref<AboutManager> self(this);
    // The lambda holds a Ref instead of this, so a report that comes after the manager is gone
    // does nothing.
    mInitializedToken = trekora::ArEngine::Of(engine()).OnInitialized.Subscribe([self](trekora::InitError error) {
        if (AboutManager* manager = self.get()) manager->OnEngineInitialized(error);
    });
}

void AboutManager::OnDestroy() {
    // A token of 0 means that OnStart has not subscribed, so there is nothing to undo.
    if (mInitializedToken == 0) return;
    if (auto* ar = trekora::ArEngine::Find(engine())) ar->OnInitialized.Unsubscribe(mInitializedToken);
    mInitializedToken = 0;
}

// The error value is not looked at: the texts are filled in after a failed start too.
void AboutManager::OnEngineInitialized(trekora::InitError) {
    // The table first (it logs the engine versions), then the texts it fills.
    AboutScreenInfo info(engine());
    const std::string key = AboutScreenSampleName(AboutScreenSampleInfo);
    zelto::Text* title = FindInSubtree<zelto::Text>();
    zelto::RichText* description = FindInSubtree<zelto::RichText>();
    // Both widgets are required; if one is missing, the other keeps its old text as well.
    if (!title || !description) {
        zelto::Log::Error("AboutManager on '" + sceneObject().name() +
                          "' needs a Text (title) and a RichText (description) on its object or below it.");
        return;
    }
    title->SetText(info.GetTitle(key));
    description->SetText(info.GetDescription(key));
}

void AboutManager::OnUpdate() {
    const zelto::Input& input = zelto::Input::Of(engine());
    if (input.KeyWentUp(zelto::InputKey::Return) || input.KeyWentUp(zelto::InputKey::GamePadButton0)) LoadNextScene();
    // Independently of the above: both in one frame ask for the next scene and then quit.
    zelto::Application& app = zelto::Application::Of(engine());
    if (input.KeyWentUp(zelto::InputKey::Escape) && !app.inEditor()) app.Quit();
}

void AboutManager::LoadNextScene() {
    auto& scenes = zelto::SceneManager::Of(engine());
    scenes.LoadScene(scenes.ActiveScene().buildIndex() + 1);
}
