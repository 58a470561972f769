/*
 * Runs the loading scene inside a small build of scenes and watches which scene takes over, which
 * progress lines are logged and what the spinner does meanwhile. The chosen scene is kept with the
 * engine and not in the scene, so it outlives scene changes and the fixture resets it around each
 * test. Without a choice the build order decides, which makes the order of the Add calls part of
 * the setup. One more test covers a loader that moves on after a delay of game time.
 */
#include "framework/AppStatics.h"
#include "framework/LoadingScreen.h"

#include <gtest/gtest.h>

#include "framework/AsyncSceneLoader.h"
#include "framework/ExperienceTestScenes.h"
#include "support/AppTest.h"
#include "zelto/Application.h"

namespace {

constexpr const char* LOADING_SCENE_FILE = R"({"objects": [
  {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
   "children": [
     {"name": "Loading", "transform": {"type": "RectTransform"}, "components": [{"type": "LoadingScreen"}],
      "children": [{"name": "Spinner", "transform": {"type": "RectTransform"}, "components": [{"type": "RawImage"}]}]}
   ]}
]})";

class LoadingScreenTest : public testsupport::AppTest {
protected:
    LoadingScreenTest() : build(dataDir / "scenes") {
        // A choice left over from elsewhere would send the test without a choice to that scene
        // instead of the next one.
        AppStatics::Of(engine).Reset();
        // The order counts: "After" directly follows the loading scene and is where it goes
        // without a choice, while "3-Chosen" comes later and can be reached by name alone.
        build.AddEmpty("Menu").Add("2-Loading", LOADING_SCENE_FILE).AddEmpty("After").AddEmpty("3-Chosen");
    }
    ~LoadingScreenTest() override { AppStatics::Of(engine).Reset(); }

    // Runs frames until the active scene is no longer the loading scene (at most `limit`).
    int FramesUntilLeft(int limit = 60) {
        // Counting starts at 1, so a positive result is the number of frames it took, and -1 says
        // that the loading scene was still active at the limit.
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (engine.activeScene().name() != "2-Loading") return i;
        }
        return -1;
    }
    std::vector<std::string> ProgressLines() const {
        std::vector<std::string> out;
        for (auto& text : log->Texts())
            if (text.rfind("Scene Loading Progress: ", 0) == 0) out.push_back(text);
        return out;
    }

    testsupport::TestBuild build;
};

TEST_F(LoadingScreenTest, LoadsTheChosenSceneLoggingProgressOnlyBelowNinety) {
    build.Install(scenes());
    LoadingScreen::SetSceneToLoad(engine, "3-Chosen");
    ASSERT_TRUE(LoadScene("2-Loading")) << testing::PrintToString(log->Texts());
    auto* screen = engine.FindFirst<LoadingScreen>();
    ASSERT_NE(screen, nullptr);

    EXPECT_GT(FramesUntilLeft(), 0);
    EXPECT_EQ(engine.activeScene().name(), "3-Chosen");
    EXPECT_EQ(zelto::Application::Of(engine).sceneLoadPriority(), zelto::LoadPriority::Low);
    // The low priority spreads the load over four steps: 0, 22.5, 45 and 67.5 %.
    const std::vector<std::string> expected = {"Scene Loading Progress: 0%", "Scene Loading Progress: 22.5%",
                                               "Scene Loading Progress: 45%", "Scene Loading Progress: 67.5%"};
    // The steps are a quarter of 90 each. The fourth would reach 4 x 22.5 = 90, where logging
    // stops, so there are four lines and no fifth.
    EXPECT_EQ(ProgressLines(), expected);
    // The choice is kept for the next visit.
    EXPECT_EQ(LoadingScreen::SceneToLoad(engine), "3-Chosen");
}

TEST_F(LoadingScreenTest, SpinnerTurnsUntilReadyThenHides) {
    build.Install(scenes());
    LoadingScreen::SetSceneToLoad(engine, "3-Chosen");
    ASSERT_TRUE(LoadScene("2-Loading"));
    auto* screen = engine.FindFirst<LoadingScreen>();
    ASSERT_NE(screen, nullptr);
    Frames(1, 0.5f);
    zelto::RawImage* spinner = screen->spinnerImage();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->sceneObject().name(), "Spinner");
    // 90 degrees per second, counter-clockwise: half a second is 45 degrees about the forward axis.
    EXPECT_NEAR(spinner->transform().localEulerAngles().z, 45.0f, 1e-3f);
    EXPECT_TRUE(spinner->enabled());
    while (!screen->sceneReadyToActivate()) Frames(1, 0.5f);
    // Activation normally follows in the next frame; a load of higher priority
    // that waits keeps it back, so the hidden spinner shows.
    auto blocker = scenes().LoadSceneInBackground("After");
    ASSERT_NE(blocker, nullptr);
    // Set by the test before the next frame, so this load waits for good and never takes over by
    // itself.
    blocker->activateWhenReady = false;
    blocker->priority = 10;
    Frames(1);
    // Makes sure the blocker did its work. Had the chosen scene been activated, the spinner would
    // be gone and the next check would read a destroyed object.
    ASSERT_EQ(engine.activeScene().name(), "2-Loading");
    EXPECT_FALSE(spinner->enabled());
}

TEST_F(LoadingScreenTest, WithoutAChoiceLoadsTheNextSceneInBuildOrder) {
    build.Install(scenes());
    ASSERT_TRUE(LoadScene("2-Loading"));
    EXPECT_GT(FramesUntilLeft(), 0);
    EXPECT_EQ(engine.activeScene().name(), "After");
}

TEST_F(LoadingScreenTest, UnknownOrBrokenSceneKeepsTheLoadingSceneAndItsSpinner) {
    struct Case {
        const char* name;
        const char* choice;
    };
    // The two cases fail at different points: "3-Missing" has no entry in the build, while
    // "3-Broken" is listed but names a component type that does not exist, so its file cannot be
    // turned into a scene.
    build.Add("3-Broken", R"({"objects": [{"name": "X", "components": [{"type": "NoSuchComponent"}]}]})");
    build.Install(scenes());
    for (const Case& c : {Case{"not in the build", "3-Missing"}, Case{"file fails to load", "3-Broken"}}) {
        SCOPED_TRACE(c.name);
        log->Clear();
        LoadingScreen::SetSceneToLoad(engine, c.choice);
        // Loading the scene again gives each case a new loading screen, which is why the screen is
        // looked up inside the loop.
        ASSERT_TRUE(LoadScene("2-Loading"));
        auto* screen = engine.FindFirst<LoadingScreen>();
        EXPECT_EQ(FramesUntilLeft(20), -1);
        EXPECT_EQ(engine.activeScene().name(), "2-Loading");
        EXPECT_GE(log->Count(zelto::LogLevel::Error), 1u);
        // No endless progress lines from a load that will never move.
        EXPECT_LE(ProgressLines().size(), 1u);
        EXPECT_TRUE(screen->spinnerImage()->enabled());
        EXPECT_FALSE(screen->sceneReadyToActivate());
    }
}

TEST_F(LoadingScreenTest, RunLoadsTheLoadingSceneInTheBackground) {
    build.Install(scenes());
    ASSERT_TRUE(LoadScene("Menu"));
    LoadingScreen::SetSceneToLoad(engine, "3-Chosen");
    LoadingScreen::Run(engine);
    // Stops at the first change of scene, because the loading scene would go on to "3-Chosen" if
    // more frames ran. The limit of ten ends the loop if the change does not come.
    for (int i = 0; i < 10 && engine.activeScene().name() == "Menu"; ++i) Frames(1);
    EXPECT_EQ(engine.activeScene().name(), "2-Loading");
}

TEST_F(LoadingScreenTest, AsyncSceneLoaderMovesOnAfterItsDelayOfGameTime) {
    // The loader is given a delay but no scene name, so "AfterTimed" is added right behind it to
    // be the next in build order.
    build.Add("Timed", R"({"objects": [{"name": "Loader", "components": [
                              {"type": "AsyncSceneLoader", "fields": {"LoadingDelay": 1.0}}]}]})")
        .AddEmpty("AfterTimed");
    build.Install(scenes());
    ASSERT_TRUE(LoadScene("Timed"));
    engine.time().SetTimeScale(0.5f);
    Advance(1.9, 0.1f);  // 0.95 s of game time
    EXPECT_EQ(engine.activeScene().name(), "Timed");
    // The real time is now 2.2 s, which is 1.1 s of game time. The delay of 1.0 ran out at 2.0 s,
    // and the two frames left give the load time to finish.
    Advance(0.3, 0.1f);
    EXPECT_EQ(engine.activeScene().name(), "AfterTimed");
}

}  // namespace
