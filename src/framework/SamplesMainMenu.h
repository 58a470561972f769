#pragma once
// The experience menu: a button per experience key, and the about screen of
// the chosen experience in front of the menu or behind it (by the canvases'
// sorting orders, never by switching them off). Start loads "2-Loading",
// which loads "3-" + key.
//
// The information table is built when the AR engine reports initialized. An
// experience chosen before that builds it at once, so the about screen is
// never empty; when the engine reports later, the table is built again with
// the engine's live facts and a visible about screen is refilled.

#include <memory>
#include <string>

#include "framework/AboutScreenInfo.h"
#include "trekora/ArTypes.h"
#include "zelto/Engine.h"
#include "zelto/Event.h"
#include "zelto/Math.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/RichText.h"
#include "zelto/ui/Text.h"

class SafeAreaManager;

class SamplesMainMenu : public zelto::SwitchableComponent {
public:
    static constexpr const char* EXPERIENCE_SCENE_PREFIX = "3-";

    zelto::Ref<zelto::Canvas> menuCanvas;
    zelto::Ref<zelto::Canvas> aboutCanvas;
    zelto::Ref<zelto::Text> aboutTitle;
    zelto::Ref<zelto::RichText> aboutDescription;

    // Each experience button calls it with its key as the fixed argument.
    void OnMenuItemSelected(std::string selectedMenuItem);
    // The about screen's start button.
    void OnStartAR();
    // The about screen's back button.
    void OnBackButton();

    // The about canvas sorts above the menu canvas.
    bool IsAboutScreenVisible() const;

    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // --- read by tests ---
    const AboutScreenInfo* aboutScreenInfo() const { return mAboutScreenInfo.get(); }
    static const zelto::Color& lightGrey() { return mLightGrey; }

private:
    void ShowAboutScreen(bool showAboutScreen);
    void QuitApp();
    void OnEngineInitialized(trekora::InitError initError);
    void FillAboutScreen(const std::string& key);

    static const zelto::Color mLightGrey;  // the top unsafe-area bar

    std::unique_ptr<AboutScreenInfo> mAboutScreenInfo;
    bool mBuiltBeforeEngineReported = false;
    std::string mSelectedKey;
    zelto::Ref<SafeAreaManager> mSafeAreaManager;
    zelto::ListenerId mInitializedToken = 0;
};
