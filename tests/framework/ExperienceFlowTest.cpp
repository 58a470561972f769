// The shipped experience scenes, run end to end through the engine with every
// service installed and scripted input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "framework/AppStatics.h"
#include "framework/AboutScreenInfo.h"
#include "framework/InitErrorHandler.h"
#include "framework/LoadingScreen.h"
#include "framework/MenuOptions.h"
#include "framework/NavigationHandler.h"
#include "framework/SafeAreaManager.h"
#include "framework/SamplesMainMenu.h"
#include "framework/StatusMessage.h"
#include "zelto/ui/CanvasGroup.h"
#include "support/AppTest.h"
#include "trekora/ArCameraBehaviour.h"
#include "trekora/ArEngine.h"
#include "trekora/Install.h"
#include "zelto/InputScript.h"

namespace {

// The progress figures of "Scene Loading Progress: N%" lines.
std::vector<float> ProgressFigures(const std::vector<std::string>& lines) {
    // The prefix may stand anywhere in a line, so the function serves both the engine's log texts
    // and the printed output of the program.
    static const std::string prefix = "Scene Loading Progress: ";
    std::vector<float> out;
    for (const std::string& line : lines) {
        auto at = line.find(prefix);
        if (at == std::string::npos) continue;
        std::string rest = line.substr(at + prefix.size());
        EXPECT_EQ(rest.back(), '%') << line;
        // Parsing stops at the percent sign: a line ending in "Progress: 45%" yields 45. Lines
        // without the prefix were skipped above, so the result can be empty and callers check for
        // that.
        out.push_back(std::strtof(rest.c_str(), nullptr));
    }
    return out;
}

class ExperienceFlowTest : public testsupport::AppTest {
protected:
    // The AR layer as the app's start-up installs and launches it.
    ExperienceFlowTest() {
        // Statics are reset before the AR layer goes in and again on destruction, so a scene
        // choice made in one test does not carry over.
        AppStatics::Of(engine).Reset();
        auto error = trekora::Install(engine, {});
        // gtest's ASSERT macros cannot be used in a constructor, so a failed install is recorded
        // here while the test body still runs.
        EXPECT_FALSE(error) << *error;
    }
    ~ExperienceFlowTest() override { AppStatics::Of(engine).Reset(); }

    void Script(std::string_view text) { input().SetSource(zelto::InputScript::Parse(text, "flow.jsonl")); }

    // Initialised before the constructor body, hence before the AR layer is installed. Its titles
    // supply the experience keys that the tests loop over; a scene name is "3-" followed by the
    // key.
    AboutScreenInfo table{engine};
};

TEST_F(ExperienceFlowTest, MenuToImageTargetsAndBackThenQuit) {
    Script(R"(
{"t": 0.5, "tap": "MenuCanvas/Content/Experiences/ImageTargets"}
{"t": 1.0, "tap": "AboutCanvas/Content/StartButton"}
{"t": 3.0, "key": "escape"}
{"t": 4.0, "key": "escape"}
)");
    ASSERT_TRUE(LoadScene("1-Menu"));
    std::vector<std::string> visited{"1-Menu"};
    std::string aboutTitle, aboutDescription;
    bool arRanInExperience = false;
    // The frame limit ends the loop if the script never reaches the quit; the check of
    // quitRequested further down then fails.
    for (int frame = 0; frame < 600 && !engine.quitRequested(); ++frame) {
        Frames(1);
        const std::string& name = engine.activeScene().name();
        // Records a name only when it changes, so many frames in one scene give one entry. The
        // loading scene must be active at the end of at least one frame to be seen.
        if (visited.back() != name) visited.push_back(name);
        if (name == "1-Menu" && aboutTitle.empty())
            if (auto* menu = engine.FindFirst<SamplesMainMenu>(); menu && menu->IsAboutScreenVisible()) {
                // Copied while the about screen is up, since the menu and its texts belong to a
                // scene that is replaced later. Once the title is filled, this is not repeated.
                aboutTitle = menu->aboutTitle->text;
                aboutDescription = menu->aboutDescription->text;
            }
        // Accumulates over frames: one frame with the AR engine running inside the experience is
        // enough.
        if (name == "3-ImageTargets") arRanInExperience |= trekora::ArEngine::Of(engine).IsRunning();
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"1-Menu", "2-Loading", "3-ImageTargets", "1-Menu"}));
    EXPECT_EQ(aboutTitle, "Image Targets (from database)");
    // Compares with a table built here, after the run, and not with the fixture's own, which was
    // created before the AR layer was installed.
    EXPECT_EQ(aboutDescription, AboutScreenInfo(engine).GetDescription("ImageTargets")) << "with the live facts of the report";
    EXPECT_TRUE(arRanInExperience);

    std::vector<float> progress = ProgressFigures(log->Texts());
    // Without this, the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(progress.empty());
    for (float p : progress) EXPECT_LT(p, 90.0f);

    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.exitCode(), 0);
    EXPECT_EQ(log->Count(zelto::LogLevel::Error), 0u) << testing::PrintToString(log->Texts(zelto::LogLevel::Error));
}

TEST_F(ExperienceFlowTest, EveryMenuButtonNamesItsExperience) {
    ASSERT_TRUE(LoadScene("1-Menu"));
    Frames(1);
    auto* menu = engine.FindFirst<SamplesMainMenu>();
    ASSERT_NE(menu, nullptr);
    for (const auto& [key, title] : table.titles()) {
        SCOPED_TRACE(key);
        Tap("MenuCanvas/Content/Experiences/" + key);
        // The tap only stores the chosen scene and opens the about screen. No scene is loaded
        // until the start button is used, so menu stays valid throughout the loop.
        EXPECT_EQ(LoadingScreen::SceneToLoad(engine), "3-" + key);
        EXPECT_TRUE(menu->IsAboutScreenVisible());
        EXPECT_EQ(menu->aboutTitle->text, title);
        Tap("AboutCanvas/Content/BackButton");
        EXPECT_FALSE(menu->IsAboutScreenVisible());
        EXPECT_GE(scenes().BuildIndexByName("3-" + key), 0);
    }
    EXPECT_EQ(log->Count(zelto::LogLevel::Error), 0u);
}

TEST_F(ExperienceFlowTest, EveryExperienceSceneHoldsTheFrameworkShowsItsOptionsAndGoesBackToTheMenu) {
    for (const auto& [key, title] : table.titles()) {
        SCOPED_TRACE(key);
        // Cleared on each pass, so the error count at the end concerns this experience alone.
        log->Clear();
        ASSERT_TRUE(LoadScene("3-" + key));
        Frames(2);
        EXPECT_NE(engine.FindFirst<trekora::ArCameraBehaviour>(), nullptr);
        EXPECT_NE(engine.FindFirst<InitErrorHandler>(), nullptr);
        auto* navigation = engine.FindFirst<NavigationHandler>();
        // An ASSERT leaves the whole test, so experiences after a failing one are not tried; the
        // trace above names the key concerned.
        ASSERT_NE(navigation, nullptr);
        EXPECT_EQ(navigation->BackButtonNavigation, "1-Menu");
        EXPECT_NE(engine.FindFirst<SafeAreaManager>(), nullptr);
        // The status line comes up inside the safe area.
        StatusMessage* status = StatusMessage::Instance(engine);
        ASSERT_NE(status, nullptr);
        status->Display(title, false);
        EXPECT_EQ(status->messageText()->text, title);
        // The options panel opens from its button, with its toggles wired, and closes again.
        auto* options = engine.FindFirst<MenuOptions>();
        ASSERT_NE(options, nullptr);
        EXPECT_FALSE(options->IsDisplayed());
        Tap("OptionsPanel/OptionsButton");
        EXPECT_TRUE(options->IsDisplayed());
        EXPECT_EQ(options->FindComponent<zelto::CanvasGroup>()->alpha, 1.0f);
        // Each of these references must be set in the scene file or on start, otherwise a toggle
        // would have nothing to act on.
        EXPECT_TRUE(options->DeviceObserverToggle && options->AutofocusToggle && options->FlashToggle &&
                    options->StaticDTToggle && options->CameraSettings && options->deviceObserverSettings);
        Tap("OptionsPanel/Panel/CloseButton");
        EXPECT_FALSE(options->IsDisplayed());
        // Leaves the scene. The component pointers fetched above belong to it and must not be used
        // after the next frame.
        Key(zelto::InputKey::Escape);
        Frames(1);
        EXPECT_EQ(engine.activeScene().name(), "1-Menu");
        EXPECT_EQ(log->Count(zelto::LogLevel::Error), 0u);
    }
}

TEST_F(ExperienceFlowTest, StandAloneAboutSceneLeadsToItsExperience) {
    ASSERT_TRUE(LoadScene("AboutScreen"));
    Frames(3);  // the engine's report fills the texts; its AR camera starts the engine
    auto* title = engine.activeScene().Find("AboutCanvas/About/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->FindComponent<zelto::Text>()->text, "Image Targets (from database)");
    Tap("AboutCanvas/About/StartButton");
    // The experience is not active right after the tap, so frames are run until it appears, 30 at
    // most.
    for (int i = 0; i < 30 && engine.activeScene().name() != "3-ImageTargets"; ++i) Frames(1);
    EXPECT_EQ(engine.activeScene().name(), "3-ImageTargets");
}

TEST_F(ExperienceFlowTest, TheProgramRunsTheFlowFromTheCommandLine) {
    const auto dir = dataDir / "cli";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the program starts. Its last two entries lie after the quit at 4 s.
    std::ofstream(dir / "flow.jsonl") << R"({"t": 0.5, "tap": "MenuCanvas/Content/Experiences/ImageTargets"}
{"t": 1.0, "key": "return"}
{"t": 3.0, "key": "escape"}
{"t": 4.0, "key": "escape"}
{"t": 5.0, "tap": "MenuCanvas/Content/Experiences/MidAir"}
{"t": 5.5, "key": "return"}
)";
    // Saved data goes into the test's own folder, and both output streams go into one file so that
    // a failure can show everything. The 600 seconds are only an upper bound, as the script quits
    // long before.
    const std::string command = std::string(KORVAMO_BINARY) + " --scene 1-Menu --input '" +
                                (dir / "flow.jsonl").string() + "' --persistent-data '" + (dir / "data").string() +
                                "' --seconds 600 > '" + (dir / "out.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(dir / "out.txt");
    std::stringstream out;
    out << in.rdbuf();
    // The value from std::system is a wait status. The exit code can be read from it only if the
    // program ended normally, so this has to be checked first.
    ASSERT_TRUE(WIFEXITED(status)) << out.str();
    EXPECT_EQ(WEXITSTATUS(status), 0) << out.str();
    std::vector<std::string> lines;
    // Reading lines moves the stream's position but keeps its buffer, so out.str() still returns
    // the full output in the messages below.
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    std::vector<float> progress = ProgressFigures(lines);
    EXPECT_FALSE(progress.empty()) << out.str();
    for (float p : progress) EXPECT_LT(p, 90.0f);
    // It quit at the second escape: the later choice never loaded.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 0.0f), 1) << out.str();
}

}  // namespace
