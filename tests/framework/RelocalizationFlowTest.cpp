// The shipped ground-plane experience playing a recorded session in which
// the device loses tracking for 13 s: the options panel switches device
// tracking on, the status line hints after 1 s, device tracking is reset 11 s
// after relocalizing began, and the line clears when tracking comes back.

#include <gtest/gtest.h>

#include <string>

#include "framework/DeviceObserverSettings.h"
#include "framework/MenuOptions.h"
#include "framework/SettingsTestSupport.h"
#include "trekora/Install.h"
#include "zelto/Application.h"
#include "zelto/AssetStore.h"
#include "zelto/render/Light.h"

using namespace zelto;

namespace {

const std::string HINT = DeviceObserverSettings::RELOCALIZATION_HINT;

class RelocalizationFlowTest : public settingstest::SettingsTest {};

TEST_F(RelocalizationFlowTest, GroundPlaneSceneResetsDeviceTrackingAfterElevenSecondsOfRelocalizing) {
    auto error = trekora::Install(engine, {AssetStore::Of(engine).root() / "sessions" / "relocalization.json", {}});
    ASSERT_FALSE(error) << *error;
    ASSERT_TRUE(LoadScene("3-GroundPlane"));
    StartEngine();
    EXPECT_TRUE(log->Contains("Setting frame rate to 30fps"));
    EXPECT_EQ(Application::Of(engine).requestedFrameRate(), 30);
    EXPECT_EQ(ar().cameraDevice().focusMode(), trekora::FocusMode::CONTINUOUS);

    auto* menu = engine.FindFirst<MenuOptions>();
    ASSERT_NE(menu, nullptr);
    Tap("OptionsPanel/OptionsButton");
    ASSERT_TRUE(menu->IsDisplayed());
    EXPECT_EQ(menu->DeviceObserverToggle->checked(), device()->enabled()) << "the toggle shows the real state";
    if (!device()->enabled()) Tap("OptionsPanel/Panel/DeviceTrackerToggle");
    ASSERT_TRUE(device()->enabled());
    ASSERT_TRUE(menu->deviceObserverSettings->IsDeviceObserverEnabled());
    Tap("OptionsPanel/Panel/CloseButton");
    EXPECT_FALSE(menu->IsDisplayed());

    auto* light = engine.FindFirst<Light>();
    ASSERT_NE(light, nullptr);
    PlayTo(3.9);
    EXPECT_EQ(StatusLine(), "");
    EXPECT_FLOAT_EQ(light->intensity, 0.65f);

    // Relocalizing from 4 s, with a further report at 9 s, until tracking returns at 17 s.
    PlayTo(4.9);
    EXPECT_EQ(StatusLine(), "");
    PlayTo(5.0);
    EXPECT_EQ(StatusLine(), HINT);
    EXPECT_FLOAT_EQ(light->intensity, 0.12f);
    EXPECT_FLOAT_EQ(SceneLighting::Of(engine).ambientIntensity, 0.12f);

    PlayTo(14.9);
    const int resetsBefore = device()->resetCount();
    EXPECT_EQ(StatusLine(), HINT);
    PlayTo(15.0);
    EXPECT_EQ(device()->resetCount(), resetsBefore + 1);

    PlayTo(17.0);
    EXPECT_EQ(StatusLine(), "");
    PlayTo(20.0);
    EXPECT_EQ(device()->resetCount(), resetsBefore + 1);
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

}  // namespace
