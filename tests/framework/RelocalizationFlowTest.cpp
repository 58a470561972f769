// Shipped experience scenes playing a recorded session in which the device
// loses tracking for 13 s (relocalizing from 4 s, a further report at 9 s,
// back at 17 s). In an experience with only the framework's settings, the
// options panel switches device tracking on, the status line hints after 1 s
// and device tracking is reset 11 s after relocalizing began. In the
// ground-plane experience, which starts with device tracking on, its own
// placement components own the watch: the hint comes at once, and the reset
// (with the anchor dropped) comes after 10 s, exactly once.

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

struct Case {
    const char* scene;
    bool startsTracking;  // the scene's configuration starts device tracking
    double hintAt;        // the hint shows from here on
    double resetAt;       // the one reset happens in the frame of this time
};

class RelocalizationFlowTest : public settingstest::SettingsTest {
protected:
    size_t Lines(const std::string& text) const {
        size_t n = 0;
        for (const auto& e : log->entries()) n += e.text == text;
        return n;
    }
    void Run(const Case& c);
};

TEST_F(RelocalizationFlowTest, AFrameworkOnlySceneHintsAfterOneSecondAndResetsAfterEleven) {
    Run({"3-CylinderTargets", false, 5.0, 15.0});
}

TEST_F(RelocalizationFlowTest, TheGroundPlaneSceneHintsAtOnceAndResetsOnceAfterTen) {
    Run({"3-GroundPlane", true, 4.0, 14.0});
}

void RelocalizationFlowTest::Run(const Case& c) {
    {
        auto error = trekora::Install(engine, {AssetStore::Of(engine).root() / "sessions" / "relocalization.json", {}});
        ASSERT_FALSE(error) << *error;
        ASSERT_TRUE(LoadScene(c.scene));
        StartEngine();
        EXPECT_TRUE(log->Contains("Setting frame rate to 30fps"));
        EXPECT_EQ(Application::Of(engine).requestedFrameRate(), 30);
        EXPECT_EQ(ar().cameraDevice().focusMode(), trekora::FocusMode::CONTINUOUS);
        EXPECT_EQ(device()->enabled(), c.startsTracking);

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

        const int resetsBefore = device()->resetCount();
        PlayTo(c.hintAt - 0.1);
        if (c.hintAt > 4.0) {
            EXPECT_EQ(StatusLine(), "");
        }
        PlayTo(c.hintAt);
        EXPECT_EQ(StatusLine(), HINT);
        EXPECT_FLOAT_EQ(light->intensity, 0.12f);
        EXPECT_FLOAT_EQ(SceneLighting::Of(engine).ambientIntensity, 0.12f);

        PlayTo(c.resetAt - 0.1);
        EXPECT_EQ(device()->resetCount(), resetsBefore);
        EXPECT_EQ(StatusLine(), HINT);
        PlayTo(c.resetAt);
        EXPECT_EQ(device()->resetCount(), resetsBefore + 1);

        PlayTo(17.0);
        EXPECT_EQ(StatusLine(), "");
        PlayTo(20.0);
        EXPECT_EQ(device()->resetCount(), resetsBefore + 1) << "one reset, whoever owns it";
        EXPECT_EQ(log->Count(LogLevel::Error), 0u);
        EXPECT_EQ(Lines("ResetDevicePose() called."), c.startsTracking ? 1u : 0u);
    }
}

}  // namespace
