// The app's start-up, as main runs it: services, the AR layer, scripted
// input and the first scene, then the normal flow from the shell to the
// experience menu.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "App.h"
#include "framework/SamplesMainMenu.h"
#include "support/EngineTest.h"
#include "trekora/ArEngine.h"
#include "zelto/Application.h"
#include "zelto/AssetStore.h"

namespace {

// Adds a private folder and filled-in start-up options to the engine fixture. Tests adjust the
// options and then call StartUp themselves, so nothing has been started when a test body begins.
class StartUpTest : public testsupport::EngineTest {
protected:
    // A folder of this test's own: ctest runs the tests of one fixture at the same time.
    StartUpTest()
        : dir(std::filesystem::temp_directory_path() /
              ("korvamo-startup-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        options.assets = zelto::AssetStore::StartRoot().string();
        options.persistentData = (dir / "data").string();
    }
    ~StartUpTest() override {
        // The error code keeps a failed removal from throwing out of the destructor, which would
        // end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string Script(const std::string& text) {
        const auto file = dir / "input.jsonl";
        // The stream is a temporary that closes at the end of this statement, so the script is
        // fully on disk before its path is handed to StartUp.
        std::ofstream(file) << text;
        return file.string();
    }

    std::filesystem::path dir;
    korvamo::AppOptions options;
};

TEST_F(StartUpTest, TheExperienceMenuHasTheEnginesReportOnArrivalThroughTheShell) {
    // Main menu -> the scan screen -> its menu panel -> the AR experiences.
    options.scene = "MainMenu";
    // The taps are spaced in time because each one needs the screen opened by the one before: the
    // scan screen's button exists only after the main menu has been left.
    options.input = Script(R"({"t": 1.0, "tap": "Canvas/Menu/ARCameraButton"}
{"t": 3.0, "tap": "Canvas/PanelScanMarker/MenuButton"}
{"t": 4.0, "tap": "Canvas/PanelMenu/ExperiencesButton"}
)");
    ASSERT_EQ(korvamo::StartUp(engine, options), korvamo::EXIT_OK);
    auto& ar = trekora::ArEngine::Of(engine);
    EXPECT_TRUE(ar.IsInitialized()) << "the engine initializes when the app starts";
    EXPECT_TRUE(ar.IsPlayingRecording());
    EXPECT_FALSE(ar.IsRunning()) << "no scene has an AR camera yet";

    std::vector<std::string> visited{engine.activeScene().name()};
    // The limit of 600 frames turns a scene that never arrives into a failed comparison below
    // instead of an endless loop.
    for (int frame = 0; frame < 600 && visited.back() != "1-Menu"; ++frame) {
        Frames(1);
        // A name is added only when the active scene changes, so the list holds the route and not
        // one entry per frame. An unexpected scene in between would show up in it.
        if (engine.activeScene().name() != visited.back()) visited.push_back(engine.activeScene().name());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"MainMenu", "ARCamera", "1-Menu"}));
    Frames(1);  // the menu's start step
    auto* menu = engine.FindFirst<SamplesMainMenu>();
    // Fatal, since the pointer is used right after.
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->IsAboutScreenVisible()) << "nothing is selected yet";
    ASSERT_NE(menu->aboutScreenInfo(), nullptr) << "the table exists once the engine has reported";
    EXPECT_FALSE(ar.IsRunning());
    EXPECT_EQ(log->Count(zelto::LogLevel::Error), 0u) << testing::PrintToString(log->Texts(zelto::LogLevel::Error));
}

TEST_F(StartUpTest, SetsEveryServiceUpFromTheOptionsBeforeTheFirstFrame) {
    options.scene = "Default";
    options.editor = true;
    ASSERT_EQ(korvamo::StartUp(engine, options), korvamo::EXIT_OK);
    // StartUp prepares everything without stepping the engine, so frame 0 is still ahead and the
    // first scene is already active.
    EXPECT_EQ(engine.frame(), 0);
    EXPECT_EQ(engine.activeScene().name(), "Default");
    const zelto::Application& app = zelto::Application::Of(engine);
    EXPECT_EQ(app.appName(), "Korvamo AR") << "from the shipped settings";
    EXPECT_TRUE(app.inEditor());
    EXPECT_EQ(app.appDataFolder(), options.persistentData);
    EXPECT_TRUE(trekora::ArEngine::Of(engine).IsInitialized());
}

TEST_F(StartUpTest, TheRandomSourceIsSeededFromTheOptionsSoRunsRepeat) {
    options.scene = "Default";
    // Each call builds a new engine and starts it with the given seed, so no random state carries
    // over from one call to the next. Options are captured by reference and keep the last seed
    // used.
    const auto draws = [&](uint32_t seed) {
        zelto::Engine run;
        options.seed = seed;
        EXPECT_EQ(korvamo::StartUp(run, options), korvamo::EXIT_OK);
        zelto::Random& random = zelto::Random::Of(run);
        EXPECT_EQ(random.seed(), seed);
        std::vector<float> out;
        for (int i = 0; i < 20; ++i) out.push_back(random.value());
        return out;
    };
    // Twenty draws from two separate engines must match value for value; the next line shows that
    // the seed really has an effect, as a constant source would pass this check alone.
    EXPECT_EQ(draws(7), draws(7));
    EXPECT_NE(draws(7), draws(8));
    EXPECT_EQ(korvamo::AppOptions{}.seed, zelto::Random::DEFAULT_SEED);
}

// A folder named in the options wins over the default, and options left as they are fall back to
// it. Only paths are compared for the named folder, so it need not exist.
TEST(AssetsFolder, TheDefaultHoldsTheShippedAssets) {
    const auto root = korvamo::DefaultAssetsFolder();
    EXPECT_TRUE(std::filesystem::exists(root / "build.json")) << root;
    EXPECT_TRUE(std::filesystem::exists(root / "settings" / "app.json")) << root;
    korvamo::AppOptions given;
    given.assets = "/srv/other";
    EXPECT_EQ(korvamo::AssetsFolderOf(given), std::filesystem::path("/srv/other"));
    EXPECT_EQ(korvamo::AssetsFolderOf({}), root);
}

}  // namespace
