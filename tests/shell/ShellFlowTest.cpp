// The shipped shell scenes end to end, driven by a scripted input timeline:
// splash, loading bar, main menu, the six channels, the AR camera's scan
// screen and back, and quit.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/AppTest.h"
#include "zelto/InputScript.h"

using namespace zelto;

namespace {

// The touch timeline that both the in-process tour and the command line run play.
const std::filesystem::path kTour = std::filesystem::path(KORVAMO_SOURCE_DIR) / "tests/data/shell/tour.jsonl";

class ShellFlowTest : public testsupport::AppTest {};

TEST_F(ShellFlowTest, TourOfTheShippedShell) {
    // The script is installed before the splash loads, so that its times and the stops below count
    // from the same start.
    input().SetSource(InputScript::Load(kTour));
    ASSERT_TRUE(LoadScene("Splash"));
    struct Stop {
        double at;
        const char* scene;
    };
    // The script taps the menu from 8 s; the splash hands over at 5 s and the bar takes 2 s.
    for (Stop s : {Stop{4.9, "Splash"}, Stop{5.1, "Loading"}, Stop{7.5, "MainMenu"}, Stop{10.5, "ARCamera"},
                   Stop{12.5, "MainMenu"}}) {
        // The stops are absolute times, so each advance covers only what is left, about 0.2 s from
        // 4.9 to 5.1; overshoot from one step does not add up.
        Advance(s.at - engine.time().realTime());
        EXPECT_EQ(engine.activeScene().name(), s.scene) << "at " << s.at << " s";
    }
    EXPECT_FALSE(engine.quitRequested());
    // Not yet asked to quit at 12.5 s, but done by 13.5 s.
    Advance(1.0);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.exitCode(), 0);
    EXPECT_EQ(openedUrls().size(), 6u);
    EXPECT_EQ(log->Count(LogLevel::Error), 0u) << (log->Last() ? log->Last()->text : "");
}

TEST_F(ShellFlowTest, ScanScreenMenuSwapsPanelsAndADragTurnsTheProduct) {
    ASSERT_TRUE(LoadScene("ARCamera"));
    Frames(2);
    SceneObject* scan = engine.activeScene().Find("Canvas/PanelScanMarker");
    SceneObject* menu = engine.activeScene().Find("Canvas/PanelMenu");
    SceneObject* product = engine.activeScene().Find("Produto");
    ASSERT_TRUE(scan && menu && product);
    Tap("Canvas/PanelScanMarker/MenuButton");
    EXPECT_FALSE(scan->selfActive());
    EXPECT_TRUE(menu->selfActive());
    Tap("Canvas/PanelMenu/CloseButton");
    EXPECT_TRUE(scan->selfActive());
    EXPECT_FALSE(menu->selfActive());
    Touch t;
    t.phase = FingerPhase::Moving;
    t.position = {540, 1200};
    t.movement = {30, 0};
    // One finger already moving, 30 to the right in a single frame, is enough to turn the product
    // by more than a degree about x.
    input().SetTouches({t});
    Frames(1);
    EXPECT_GT(product->transform().eulerAngles().x, 1.0f);
}

TEST(ShellCommandLineTest, TourRunsHeadlessPrintsTheSixAddressesAndQuitsWithZero) {
    // Standard error is dropped, so only what the program prints to standard output is searched.
    const std::string cmd = std::string(KORVAMO_BINARY) + " --input " + kTour.string() + " --seconds 60 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), pipe)) out += buf.data();
    // pclose waits for the program and returns a wait status, not the exit code; WEXITSTATUS is
    // meaningful only after WIFEXITED has held.
    int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // One fragment for each of the six addresses; their order is not checked.
    for (const char* part : {"catalogo-2021", "loja.korvamo", "facebook.com", "youtube.com/channel/", "?hl=pt-br",
                             "api.whatsapp.com/send?phone="})
        EXPECT_NE(out.find(part), std::string::npos) << part;
}

}  // namespace
