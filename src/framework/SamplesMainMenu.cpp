/*
 * Moves between the menu and the about screen by sorting the about canvas one step above or below
 * the menu's. Choosing an item names the scene for the loading screen, fills the texts from the
 * table and brings the about canvas forward; the start button then only loads the loading scene,
 * so the choice has to come first. The table is built by the AR engine's report or by the first
 * choice, and mBuiltBeforeEngineReported decides whether a report replaces it.
 */
#include "framework/SamplesMainMenu.h"

#include "framework/LoadingScreen.h"
#include "framework/SafeAreaManager.h"
#include "trekora/ArEngine.h"
#include "zelto/Application.h"
#include "zelto/Input.h"
#include "zelto/Log.h"
#include "zelto/SceneManager.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(SamplesMainMenu, "SamplesMainMenu") {
    t.Field("menuCanvas", &SamplesMainMenu::menuCanvas);
    t.Field("aboutCanvas", &SamplesMainMenu::aboutCanvas);
    t.Field("aboutTitle", &SamplesMainMenu::aboutTitle);
    t.Field("aboutDescription", &SamplesMainMenu::aboutDescription);
    t.Operation("OnMenuItemSelected", &SamplesMainMenu::OnMenuItemSelected);
    t.Operation("OnStartAR", &SamplesMainMenu::OnStartAR);
    t.Operation("OnBackButton", &SamplesMainMenu::OnBackButton);
}

const zelto::Color SamplesMainMenu::mLightGrey{220.0f / 255.0f, 220.0f / 255.0f, 220.0f / 255.0f, 1.0f};

namespace {
const zelto::Color OPAQUE_WHITE{1, 1, 1, 1};
const zelto::Color TRANSPARENT_BLACK{0, 0, 0, 0};
}  // namespace

void SamplesMainMenu::OnStart() {
    // A late subscriber is called at once, so the table may be built right here.
    zelto::Ref<SamplesMainMenu> self(this);
    // The callback holds a Ref instead of the bare pointer, so a report that comes after the menu
    // is destroyed finds null and does nothing.
    mInitializedToken = trekora::ArEngine::Of(engine()).OnInitialized.Subscribe([self](trekora::InitError error) {
        if (SamplesMainMenu* menu = self.get()) menu->OnEngineInitialized(error);
    });
    mSafeAreaManager = engine().FindFirst<SafeAreaManager>();
    if (SafeAreaManager* safeArea = mSafeAreaManager.get()) {
        safeArea->SetAreaColors(mLightGrey, OPAQUE_WHITE);
        safeArea->SetAreasEnabled(true, true);
    }
}

void SamplesMainMenu::OnDestroy() {
    // Zero means there is no subscription to remove; clearing the token below makes a second call
    // stop here.
    if (mInitializedToken == 0) return;
    if (auto* ar = trekora::ArEngine::Find(engine())) ar->OnInitialized.Unsubscribe(mInitializedToken);
    mInitializedToken = 0;
}

void SamplesMainMenu::OnEngineInitialized(trekora::InitError) {
    // The error code does not matter here: the table shows what there is.
    if (mAboutScreenInfo && !mBuiltBeforeEngineReported) return;
    // A table already in place here was built early by a menu choice, so a visible about screen
    // may still show its older text.
    const bool rebuilding = mAboutScreenInfo != nullptr;
    mAboutScreenInfo = std::make_unique<AboutScreenInfo>(engine());
    mBuiltBeforeEngineReported = false;
    if (rebuilding && IsAboutScreenVisible()) FillAboutScreen(mSelectedKey);
}

void SamplesMainMenu::OnMenuItemSelected(std::string selectedMenuItem) {
    if (selectedMenuItem.empty()) return;
    // For the key "Foo" the scene becomes "3-Foo". An empty key has already returned, leaving the
    // earlier choice and the screen as they were.
    LoadingScreen::SetSceneToLoad(engine(), EXPERIENCE_SCENE_PREFIX + selectedMenuItem);
    if (!mAboutScreenInfo) {
        mAboutScreenInfo = std::make_unique<AboutScreenInfo>(engine());
        mBuiltBeforeEngineReported = true;
    }
    mSelectedKey = selectedMenuItem;
    FillAboutScreen(selectedMenuItem);
    ShowAboutScreen(true);
}

// Needs mAboutScreenInfo to exist, which both callers see to first. A text that is not set is
// skipped.
void SamplesMainMenu::FillAboutScreen(const std::string& key) {
    if (aboutTitle) aboutTitle->SetText(AboutScreenInfo::GetValueFromDictionary(mAboutScreenInfo->titles(), key));
    if (aboutDescription)
        aboutDescription->SetText(AboutScreenInfo::GetValueFromDictionary(mAboutScreenInfo->descriptions(), key));
}

void SamplesMainMenu::OnStartAR() { zelto::SceneManager::Of(engine()).LoadScene(LoadingScreen::LOADING_SCENE); }

void SamplesMainMenu::OnBackButton() { ShowAboutScreen(false); }

// Equal orders count as not visible, and so does a missing canvas, in which case Escape goes
// straight to quitting.
bool SamplesMainMenu::IsAboutScreenVisible() const {
    if (!aboutCanvas || !menuCanvas) return false;
    return aboutCanvas->stackOrder > menuCanvas->stackOrder;
}

void SamplesMainMenu::ShowAboutScreen(bool showAboutScreen) {
    if (!aboutCanvas || !menuCanvas) {
        zelto::Log::Error("SamplesMainMenu: menuCanvas and aboutCanvas must both be set.");
        return;
    }
    const int menuOrder = menuCanvas->stackOrder;
    SafeAreaManager* safeArea = mSafeAreaManager.get();
    if (showAboutScreen) {
        // With the menu at order 5 the about canvas goes to 6 here and to 4 in the other branch.
        // The menu's own order is left alone, so repeated calls do not drift.
        aboutCanvas->stackOrder = menuOrder + 1;
        if (safeArea) {
            safeArea->SetAreaColors(mLightGrey, TRANSPARENT_BLACK);
            safeArea->SetAreasEnabled(true, false);
        }
    } else {
        aboutCanvas->stackOrder = menuOrder - 1;
        if (safeArea) {
            safeArea->SetAreaColors(mLightGrey, OPAQUE_WHITE);
            safeArea->SetAreasEnabled(true, true);
        }
    }
}

void SamplesMainMenu::OnUpdate() {
    const zelto::Input& input = zelto::Input::Of(engine());
    // Escape is handled first and returns, so a confirm key lifted in the same frame cannot start
    // AR as well.
    if (input.KeyWentUp(zelto::InputKey::Escape)) {
        if (IsAboutScreenVisible())
            ShowAboutScreen(false);
        else
            QuitApp();
        return;
    }
    if ((input.KeyWentUp(zelto::InputKey::Return) || input.KeyWentUp(zelto::InputKey::GamePadButton0)) &&
        IsAboutScreenVisible())
        OnStartAR();
}

void SamplesMainMenu::QuitApp() {
    zelto::Application& app = zelto::Application::Of(engine());
    if (app.inEditor()) return;
    app.Quit();
}
