/*
 * Places the shipped options panel in a scene with an AR camera and compares its toggles with the
 * real state of the engine and its camera. Build makes the objects and StartEngine follows as a
 * separate step, so a test can change the options or take a toggle away in between. Taps go the
 * way of the user, while direct calls on the settings components change the engine behind the
 * panel's back, which shows when the panel reads the state again.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/CameraSettings.h"
#include "framework/DeviceObserverSettings.h"
#include "framework/MenuOptions.h"
#include "framework/OptionsConfig.h"
#include "framework/SettingsTestSupport.h"
#include "zelto/Application.h"
#include "zelto/Duplicate.h"
#include "zelto/AssetStore.h"
#include "zelto/SceneLoader.h"
#include "zelto/ui/EventSystem.h"
#include "zelto/ui/Toggle.h"

using namespace zelto;
using settingstest::SettingsTest;

namespace {

// The path of an instance made from the template, whose name carries the "(Clone)" suffix. It ends
// in a slash so that a child's name can follow directly.
const std::string PANEL = "OptionsPanel(Clone)/Panel/";

// The shipped options panel under an AR camera playing `header`'s session.
class MenuOptionsTest : public SettingsTest {
protected:
    void Build(std::string_view header = "", bool deviceTracking = true) {
        UseSession(header, R"({"t": 0, "device": {"status": "TRACKED", "info": "NORMAL"}})");
        engine.CreateSceneObject("EventSystem")->Attach<EventSystem>();
        AddCamera(deviceTracking);
        auto tmpl = AssetStore::Of(engine).Load<Template>("OptionsPanel");
        ASSERT_NE(tmpl, nullptr);
        SceneObject* root = Duplicate(engine, *tmpl);
        ASSERT_NE(root, nullptr);
        // The menu sits somewhere below the root, whereas both settings components are on the root
        // object itself, hence the two kinds of lookup.
        menu = root->FindInSubtree<MenuOptions>();
        camera = root->FindComponent<CameraSettings>();
        tracking = root->FindComponent<DeviceObserverSettings>();
        ASSERT_TRUE(menu && camera && tracking);
        group = menu->FindComponent<CanvasGroup>();
    }
    Toggle& DeviceToggle() { return *menu->DeviceObserverToggle; }
    Toggle& FlashToggle() { return *menu->FlashToggle; }
    // Follows the menu's own reference, so it must not be called once a test has set that
    // reference to null.
    Toggle& AutofocusToggle() { return *menu->AutofocusToggle; }
    Toggle& StaticToggle() { return *menu->StaticDTToggle; }
    void Open() { Tap("OptionsPanel(Clone)/OptionsButton"); }
    void Close() { Tap(PANEL + "CloseButton"); }

    MenuOptions* menu = nullptr;
    CameraSettings* camera = nullptr;
    DeviceObserverSettings* tracking = nullptr;
    CanvasGroup* group = nullptr;
};

TEST_F(MenuOptionsTest, TogglesShowTheRealStatesWhenTheEngineStarts) {
    for (bool deviceTracking : {true, false}) {
        SCOPED_TRACE(deviceTracking);
        // Both passes use the same engine. The new scene removes the panel of the pass before, and
        // the engine is stopped so that StartEngine begins from nothing again.
        engine.ReplaceActiveScene(std::make_unique<Scene>("Next"));
        ar().Deinitialize();
        Build("", deviceTracking);
        StartEngine();
        EXPECT_EQ(DeviceToggle().checked(), deviceTracking);
        EXPECT_TRUE(AutofocusToggle().checked());
        EXPECT_FALSE(FlashToggle().checked());
        EXPECT_FALSE(StaticToggle().checked());
        EXPECT_EQ(ar().cameraDevice().focusMode(), trekora::FocusMode::CONTINUOUS);
    }
}

TEST_F(MenuOptionsTest, ShowsAndHidesThePanelByItsCanvasGroup) {
    Build();
    StartEngine();
    Open();
    EXPECT_TRUE(menu->IsDisplayed());
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->interactable && group->blocksInput);

    Tap(PANEL + "DeviceTrackerToggle");  // the panel takes taps while shown
    EXPECT_FALSE(ar().devicePose()->enabled());

    Close();
    EXPECT_FALSE(menu->IsDisplayed());
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(group->interactable || group->blocksInput);
    Tap(PANEL + "DeviceTrackerToggle");  // a hidden panel takes none
    // The earlier tap switched tracking off. Had the hidden panel taken the second one, tracking
    // would be on again, so an unchanged value proves that the tap was ignored.
    EXPECT_FALSE(ar().devicePose()->enabled());
}

TEST_F(MenuOptionsTest, NeverOpensWithoutAnEnabledOption) {
    for (bool configured : {true, false}) {  // no enabled option; no OptionsConfig at all
        SCOPED_TRACE(configured);
        engine.ReplaceActiveScene(std::make_unique<Scene>("Next"));
        ar().Deinitialize();
        Build();
        // The options are changed before the engine starts, so the menu does not see the shipped
        // ones at its start.
        if (configured)
            for (Option& o : menu->OptionsConfig->options) o.enabled = false;
        else
            menu->OptionsConfig = nullptr;
        StartEngine();
        Open();
        // The button may be out of reach without options, so the menu is also asked directly. Both
        // ways have to leave it hidden.
        menu->ShowOptionsMenu(true);
        EXPECT_FALSE(menu->IsDisplayed());
        EXPECT_EQ(group->alpha, 0.0f);
        EXPECT_FALSE(group->blocksInput);
    }
}

TEST_F(MenuOptionsTest, OpeningAfterTheTorchWasSwitchedOffElsewhereShowsItOff) {
    Build();
    StartEngine();
    Open();
    Tap(PANEL + "FlashToggle");
    ASSERT_TRUE(ar().cameraDevice().flash());
    Close();

    // Goes past the menu, straight to the settings component, so the toggle and the torch disagree
    // until the panel is opened again.
    camera->SwitchFlashTorch(false);
    EXPECT_TRUE(FlashToggle().checked()) << "the hidden panel keeps its state";
    Open();
    EXPECT_FALSE(FlashToggle().checked());
    EXPECT_FALSE(ar().cameraDevice().flash());
}

struct FlashLock {
    // Also used as the suffix of the generated test's name, where GoogleTest accepts letters,
    // digits and underscores.
    const char* name;
    DevicePlatform platform;
    const char* fusionProvider;
    bool locked;
};

// GoogleTest finds this by its name and argument types and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const FlashLock& c, std::ostream* os) { *os << c.name; }

class FlashLockTest : public MenuOptionsTest, public ::testing::WithParamInterface<FlashLock> {};

TEST_P(FlashLockTest, FlashToggleIsLockedOnlyOnAndroidWithThePlatformsSensorFusion) {
    const FlashLock& c = GetParam();
    Application::Of(engine).SetDevicePlatform(c.platform);
    // The pieces join to one header entry, for example "device": {"fusionProvider":
    // "TREKORA_FUSION"}.
    Build(std::string(R"("device": {"fusionProvider": ")") + c.fusionProvider + "\"}");
    StartEngine();
    Open();
    EXPECT_EQ(FlashToggle().IsInteractable(), !c.locked);
    // A locked toggle swallows the tap and the torch stays off. A free one switches it on, so the
    // same negated flag is the expected value for all three checks.
    Tap(PANEL + "FlashToggle");
    EXPECT_EQ(FlashToggle().checked(), !c.locked);
    EXPECT_EQ(camera->IsFlashTorchEnabled(), !c.locked);
}

// The first row meets both conditions. The second changes the provider and the third the platform,
// so each condition is shown to be needed.
INSTANTIATE_TEST_SUITE_P(
    MenuOptions, FlashLockTest,
    ::testing::Values(FlashLock{"AndroidPlatformFusion", DevicePlatform::Android, "PLATFORM_SENSOR_FUSION", true},
                      FlashLock{"AndroidTrekoraFusion", DevicePlatform::Android, "TREKORA_FUSION", false},
                      FlashLock{"DesktopPlatformFusion", DevicePlatform::LinuxDesktop, "PLATFORM_SENSOR_FUSION", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(MenuOptionsTest, AMissingAutofocusToggleLeavesTheOthersWorking) {
    Build();
    // Kept from before the reference is cleared, as the menu no longer leads to this toggle
    // afterwards.
    Toggle* autofocus = menu->AutofocusToggle.get();
    menu->AutofocusToggle = nullptr;
    StartEngine();
    EXPECT_TRUE(DeviceToggle().checked());

    tracking->ToggleStaticDeviceTracker(true);
    // The engine starts again after the switch, and once more after the
    // static toggle, updated at that start, applied its new value again.
    Frames(2, DT);
    ASSERT_TRUE(ar().IsRunning());
    camera->SwitchFlashTorch(true);
    // Autofocus really goes off here, so the toggle that is still checked at the end shows that
    // the menu left it alone.
    camera->SwitchAutofocus(false);
    Open();
    EXPECT_TRUE(menu->IsDisplayed());
    EXPECT_TRUE(StaticToggle().checked());
    EXPECT_TRUE(FlashToggle().checked());
    EXPECT_TRUE(autofocus->checked()) << "no longer the menu's to update";
}

}  // namespace
