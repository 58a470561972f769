// The "3-AreaTargets" experience run through the program: the sample datasets
// installed into a fresh storage root, a recorded walk through the Workshop
// room, and what the trace shows of it.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/Program.h"
#include "support/ReadFile.h"
#include "support/ScratchDir.h"
#include "support/TraceFile.h"

using nlohmann::json;
using testsupport::ContainsInOrder;

namespace {

int PointsIn(const json& e) {
    const std::string prefix = "Navigation line: ";
    const std::string text = e.value("text", "");
    if (e.value("kind", "") != "log" || text.rfind(prefix, 0) != 0) return -1;
    return std::stoi(text.substr(prefix.size()));
}

TEST(AreaTargetsRunTest, RecordedWalkLoadsTheRoomDrawsThePathAndOpensTheLabel) {
    testsupport::ScratchDir dir;
    const std::string source = KORVAMO_SOURCE_DIR;
    const auto trace = dir / "walk.jsonl";
    ASSERT_EQ(testsupport::RunProgram({"--scene", "3-AreaTargets", "--install-datasets", "--persistent-data",
                                       (dir / "data").string(), "--session", source + "/assets/sessions/area-walk.json",
                                       "--input", source + "/tests/data/area/walk.jsonl", "--seconds", "14",
                                       "--trace", trace.string(), "--watch", "Workshop/Workshop_Model",
                                       "--watch", "RoomFrame/PumpLabel/Mask:rect"},
                                      dir.path()),
              0)
        << testsupport::ReadFile(dir / "err.txt");
    EXPECT_TRUE(std::filesystem::exists(dir / "data/AreaTargetData/Workshop/Workshop_occlusion.3dt"));
    const auto entries = testsupport::ReadTrace(trace);
    json missing;
    EXPECT_TRUE(ContainsInOrder(
        entries,
        {
            {{"kind", "scene_activated"}, {"name", "3-AreaTargets"}},
            // A button per installed dataset, in name order, once the list is opened.
            {{"kind", "text_shown"}, {"path", "UI/DatasetPanel/Studio/Label"}, {"text", "Studio"}},
            {{"kind", "text_shown"}, {"path", "UI/DatasetPanel/Workshop/Label"}, {"text", "Workshop"}},
            // Pressing Workshop puts its room model under the new target, at the origin.
            {{"kind", "watch"}, {"path", "Workshop/Workshop_Model"}, {"position", {0.0, 0.0, 0.0}}},
            {{"kind", "target_status"}, {"name", "Workshop"}, {"status", "TRACKED"}, {"observer", "area"}},
            // The label opens as the camera comes near: first the value, then the title, fading in.
            {{"kind", "text_shown"}, {"path", "RoomFrame/PumpLabel/Mask/Content/Title"}, {"text", "Pump"}},
        },
        &missing))
        << "missing " << missing.dump();

    // The destination gives a line of more than two points (it bends around the table), which
    // straightens as the walk passes the table and hides near the destination.
    std::vector<int> counts;
    for (const auto& e : entries)
        if (int n = PointsIn(e); n >= 0) counts.push_back(n);
    ASSERT_GE(counts.size(), 3u);
    EXPECT_EQ(counts.front(), 0);
    EXPECT_GT(counts[1], 2);
    EXPECT_EQ(counts.back(), 0);

    // The label's mask widens while it opens and then rolls out to its full height.
    float widest = 0, tallest = 0;
    for (const auto& e : testsupport::OfKind(entries, "watch"))
        if (e["path"] == "RoomFrame/PumpLabel/Mask" && e["rect"].is_array()) {
            widest = std::max(widest, e["rect"][2].get<float>());
            tallest = std::max(tallest, e["rect"][3].get<float>());
        }
    EXPECT_FLOAT_EQ(widest, 240);
    EXPECT_FLOAT_EQ(tallest, 300);

    // The fade ends fully opaque.
    float lastAlpha = 0;
    for (const auto& e : testsupport::OfKind(entries, "text_shown"))
        if (e["path"] == "RoomFrame/PumpLabel/Mask/Content/Title") lastAlpha = e["color"][3].get<float>();
    EXPECT_FLOAT_EQ(lastAlpha, 1.0f);
    EXPECT_EQ(testsupport::ReadFile(dir / "err.txt").find("[error]"), std::string::npos)
        << testsupport::ReadFile(dir / "err.txt");
}

}  // namespace
