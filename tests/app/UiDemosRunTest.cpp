// The UI demo scene through the program with scripted drags, checked on the
// run trace: icons that follow two fingers, a window dragged to its
// container's edge and resized to its limits, panels that close once their
// animation ends, slider values and a click on the cube.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/Program.h"
#include "support/ReadFile.h"
#include "support/TraceFile.h"

using nlohmann::json;

namespace {

std::filesystem::path Scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::temp_directory_path() / "korvamo-uidemos-run" / (info ? info->name() : "none");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

const std::string kSource = KORVAMO_SOURCE_DIR;
const std::string kIcon = "DemoCanvas/icon";
const std::string kWindow = "DemoCanvas/WindowDemo/Container/Window";

// The last watched value of a path at or before a time.
json WatchAt(const std::vector<json>& entries, const std::string& path, double time) {
    json last;
    for (const auto& e : entries)
        if (e.value("kind", "") == "watch" && e["path"] == path && e["time"].get<double>() <= time + 1e-9) last = e;
    return last;
}

// The centre of a watched rectangle on screen.
std::pair<double, double> Centre(const json& rect) {
    const auto& c = rect["worldCorners"];
    return {(c[0][0].get<double>() + c[1][0].get<double>()) / 2, (c[0][1].get<double>() + c[1][1].get<double>()) / 2};
}

TEST(UiDemosRunTest, ScriptedDragsMoveIconsAndWindowsAndTheValuesFollowTheSliders) {
    const auto dir = Scratch();
    const auto trace = dir / "trace.jsonl";
    ASSERT_EQ(testsupport::RunProgram({"--scene", "3-UIDemos", "--input", kSource + "/tests/data/uidemos/widgets.jsonl",
                                       "--seconds", "11", "--trace", trace.string(), "--watch", kIcon + ":rect",
                                       "--watch", kWindow + ":rect", "--watch", "Cube:material", "--watch",
                                       "DemoCanvas/DragDemo:animator", "--watch", "DemoCanvas/WindowDemo:animator"},
                                      dir),
              0)
        << testsupport::ReadFile(dir / "err.txt");
    const auto entries = testsupport::ReadTrace(trace);

    // The drag panel is open from the start; its picture is dragged by two fingers.
    EXPECT_EQ(WatchAt(entries, "DemoCanvas/DragDemo", 0.5)["parameters"]["Open"], 1.0);
    const json firstIcon = WatchAt(entries, kIcon, 1.02);
    ASSERT_FALSE(firstIcon.is_null()) << "an icon appears with the drag";
    const auto [x0, y0] = Centre(firstIcon);
    EXPECT_NEAR(x0, 290, 15);
    EXPECT_NEAR(y0, 1790, 50);
    // Finger 0's icon reaches the drop box; then finger 1's icon, the other one, is at its own point.
    const auto [x1, y1] = Centre(WatchAt(entries, kIcon, 1.5));
    EXPECT_NEAR(x1, 540, 2);
    EXPECT_NEAR(y1, 650, 2);
    const auto [x2, y2] = Centre(WatchAt(entries, kIcon, 1.8));
    EXPECT_NEAR(x2, 800, 2);
    EXPECT_NEAR(y2, 1500, 2);
    bool lost = false;
    for (const auto& e : testsupport::OfKind(entries, "watch_lost"))
        lost = lost || (e["path"] == kIcon && e["time"].get<double>() < 2.0);
    EXPECT_TRUE(lost) << "the icons go when the drags end";

    // The windows panel: dragged past the container's right edge it stops on it (1020).
    EXPECT_EQ(WatchAt(entries, "DemoCanvas/WindowDemo", 3.1)["parameters"]["Open"], 1.0);
    EXPECT_EQ(WatchAt(entries, "DemoCanvas/DragDemo", 3.1)["parameters"]["Open"], 0.0);
    const json moved = WatchAt(entries, kWindow, 4.9);
    EXPECT_NEAR(moved["worldCorners"][1][0].get<double>(), 1020, 1.0);
    EXPECT_EQ(moved["rect"][2], 300.0);
    // Resized 600 left and 300 down from its corner: as narrow as allowed, 300 taller.
    const json resized = WatchAt(entries, kWindow, 5.9);
    EXPECT_NEAR(resized["rect"][2].get<double>(), 150, 0.01);
    EXPECT_NEAR(resized["rect"][3].get<double>(), 600, 0.5);

    json missing;
    EXPECT_TRUE(testsupport::ContainsInOrder(
        entries,
        {{{"kind", "text_shown"}, {"path", kWindow + "/TitleBar/Label"}, {"text", "Drag me"}},
         // Opening the values panel closes the windows panel, deactivated once its animation reached "Closed".
         {{"kind", "text_shown"}, {"path", "DemoCanvas/ValuesDemo/Percent"}, {"text", "50%"}},
         {{"kind", "text_hidden"}, {"path", kWindow + "/TitleBar/Label"}},
         {{"kind", "text_shown"}, {"path", "DemoCanvas/ValuesDemo/Percent"}, {"text", "25%"}},
         {{"kind", "watch"}, {"path", "Cube"}, {"properties", {{"_Color", {0.1, 1.0, 1.0, 1.0}}}}}},
        &missing))
        << "missing " << missing.dump();
    for (const auto& e : entries)
        if (e.value("kind", "") == "text_hidden" && e["path"] == kWindow + "/TitleBar/Label")
            EXPECT_GT(e["time"].get<double>(), 7.2) << "not before the closing animation ended";

    // The click on the cube gives it a random colour, opaque.
    const json clicked = WatchAt(entries, "Cube", 9.1);
    EXPECT_NE(clicked["properties"]["_Color"], json({0.1, 1.0, 1.0, 1.0}));
    EXPECT_EQ(clicked["properties"]["_Color"][3], 1.0);
}

}  // namespace
