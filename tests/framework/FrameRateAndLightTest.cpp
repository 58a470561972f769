/*
 * Checks two components that carry values from the AR session into the app: the camera's
 * recommended frame rate and the estimated ambient light. Each test describes the session, builds
 * the scene, sets the starting values and only then starts the engine, because the components work
 * from what they find at that point. The last test never starts the engine and expects the light
 * to stay untouched.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/AmbientLightManager.h"
#include "framework/FrameRateSettings.h"
#include "framework/SettingsTestSupport.h"
#include "zelto/Application.h"
#include "zelto/render/Light.h"

using namespace zelto;
using settingstest::SettingsTest;

namespace {

struct FrameRate {
    const char* name;
    int recommended;
    int target;  // before the engine starts
    const char* line;  // nullptr: nothing logged
};

void PrintTo(const FrameRate& c, std::ostream* os) { *os << c.name; }

class FrameRateTest : public SettingsTest, public ::testing::WithParamInterface<FrameRate> {};

TEST_P(FrameRateTest, TakesTheCamerasRecommendedRateWhenItDiffers) {
    const FrameRate& c = GetParam();
    UseSession(R"("camera": {"recommendedFrameRate": )" + std::to_string(c.recommended) + "}", "");
    AddCamera();
    engine.CreateSceneObject("FrameRate")->Attach<FrameRateSettings>();
    // Set before the start, since the component compares it with the recommended rate when the
    // engine starts; a later call would overwrite the result being tested.
    Application::Of(engine).SetRequestedFrameRate(c.target);
    StartEngine();
    EXPECT_EQ(Application::Of(engine).requestedFrameRate(), c.recommended);
    // In the Equal case the rate is 60 before and after, so only the absent log line shows that
    // nothing was set.
    if (c.line)
        EXPECT_TRUE(log->Contains(c.line));
    else
        EXPECT_FALSE(log->Contains("Setting frame rate"));
}

INSTANTIATE_TEST_SUITE_P(FrameRateSettings, FrameRateTest,
                         ::testing::Values(FrameRate{"Differs", 30, -1, "Setting frame rate to 30fps"},
                                           FrameRate{"Equal", 60, 60, nullptr}),
                         [](const auto& info) { return info.param.name; });

struct Ambient {
    const char* name;
    float maxIntensity;
    const char* illumination;  // the session's estimate
    float light;
    float ambient;  // the scene's ambient intensity, 0.3 before
};

void PrintTo(const Ambient& c, std::ostream* os) { *os << c.name; }

// Plain fixture for the test without parameters; AmbientLightTest adds the parameter on top of it.
class AmbientLightManagerTest : public SettingsTest {};

class AmbientLightTest : public AmbientLightManagerTest, public ::testing::WithParamInterface<Ambient> {};

TEST_P(AmbientLightTest, FollowsTheEstimateWithinTheLightsOwnIntensityAndOne) {
    const Ambient& c = GetParam();
    UseSession("", std::string(R"({"t": 0, "illumination": )") + c.illumination + "}");
    AddCamera();
    auto* go = engine.CreateSceneObject("Light");
    Light* light = go->Attach<Light>();
    // The intensity the light has before the start becomes its upper limit.
    light->intensity = c.maxIntensity;
    go->Attach<AmbientLightManager>();
    SceneLighting::Of(engine).ambientIntensity = 0.3f;
    StartEngine();
    Frames(1, DT);
    EXPECT_FLOAT_EQ(light->intensity, c.light);
    EXPECT_FLOAT_EQ(SceneLighting::Of(engine).ambientIntensity, c.ambient);
}

// The estimate is divided by 1000, then capped by the light's own intensity for the light and by 1
// for the scene. For 2500 this gives 2.5, hence 0.8 and 1.0; for 500 with a light of 0.3 it gives
// 0.3 and 0.5. An estimate of 0 is a real value and darkens both, while null leaves both as they
// were.
INSTANTIATE_TEST_SUITE_P(
    AmbientLightManager, AmbientLightTest,
    ::testing::Values(Ambient{"Dim", 0.8f, R"({"ambientIntensity": 500})", 0.5f, 0.5f},
                      Ambient{"DimAboveTheLight", 0.3f, R"({"ambientIntensity": 500})", 0.3f, 0.5f},
                      Ambient{"Bright", 0.8f, R"({"ambientIntensity": 2500})", 0.8f, 1.0f},
                      Ambient{"Dark", 0.8f, R"({"ambientIntensity": 0})", 0.0f, 0.0f},
                      Ambient{"NoEstimate", 0.8f, "null", 0.8f, 0.3f}),
    [](const auto& info) { return info.param.name; });

TEST_F(AmbientLightManagerTest, LightStaysFullUntilTheEngineStarts) {
    UseSession("", R"({"t": 0, "illumination": {"ambientIntensity": 100}})");
    auto* go = engine.CreateSceneObject("Light");
    Light* light = go->Attach<Light>();
    light->intensity = 0.8f;
    go->Attach<AmbientLightManager>();
    Frames(3, DT);  // no AR camera: the engine never starts
    // Had the estimate of 100 been applied, the light would be at 0.1.
    EXPECT_FLOAT_EQ(light->intensity, 0.8f);
}

}  // namespace
