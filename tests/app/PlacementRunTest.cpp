// The ground-plane and mid-air experiences run through the program with
// their shipped sessions and scripted touches, checked on the run trace.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/Program.h"
#include "support/ScratchDir.h"
#include "support/ReadFile.h"
#include "support/TraceFile.h"

using nlohmann::json;
using testsupport::ContainsInOrder;
using testsupport::OfKind;

namespace {

std::filesystem::path Scratch() { return testsupport::TestFolder("korvamo-placement-run"); }

const std::string kSource = KORVAMO_SOURCE_DIR;
const std::string kWithPinch = "\u2022 Touch and drag to move Chair\n\u2022 Two fingers to rotate or pinch to scale";
const std::string kWithoutPinch = "\u2022 Touch and drag to move Chair\n\u2022 Two fingers to rotate";
const std::string kInstructions = "PlacementCanvas/Instructions";
const std::string kChair = "GroundPlaneStage/Chair";

std::vector<json> RunScene(const std::string& scene, const std::string& session, const std::string& input, double seconds,
                      std::vector<std::string> watches) {
    const auto dir = Scratch();
    const auto trace = dir / "trace.jsonl";
    std::vector<std::string> args = {"--scene", scene, "--session", kSource + "/assets/sessions/" + session,
                                     "--input", kSource + "/tests/data/placement/" + input, "--seconds",
                                     std::to_string(seconds), "--trace", trace.string()};
    for (auto& w : watches) args.insert(args.end(), {"--watch", w});
    EXPECT_EQ(testsupport::RunProgram(args, dir), 0) << testsupport::ReadFile(dir / "err.txt");
    return testsupport::ReadTrace(trace);
}

// The last watched value of a path and kind at or before a time.
json WatchAt(const std::vector<json>& entries, const std::string& path, const std::string& what, double time) {
    json last;
    for (const auto& e : entries)
        if (e.value("kind", "") == "watch" && e["path"] == path && e["what"] == what && e["time"].get<double>() <= time)
            last = e;
    return last;
}

// The yaw in degrees of a [x, y, z, w] rotation about the up axis.
double Yaw(const json& rotation) {
    const double y = rotation[1], w = rotation[3];
    return std::atan2(2 * y * w, 1 - 2 * y * y) * 180.0 / M_PI;
}

TEST(PlacementRunTest, GroundPlaneGoesFromNoPlaneToPlacedDraggedTurnedAndResetOnce) {
    const auto entries = RunScene("3-GroundPlane", "groundplane.json", "groundplane.jsonl", 30,
                             {kChair, kChair + ":material"});
    ASSERT_FALSE(entries.empty());

    json missing;
    EXPECT_TRUE(ContainsInOrder(
        entries,
        {
            {{"kind", "log"}, {"text", "OnTrekoraInitialized() called."}},
            {{"kind", "log"}, {"text", "DevicePoseBehaviour is Active"}},
            // No plane yet: the preview is not drawn.
            {{"kind", "text_shown"}, {"path", kInstructions}, {"text", "Point device towards ground"}},
            {{"kind", "watch"}, {"path", kChair}, {"what", "material"}, {"material", "ChairBodyTransparent"}, {"drawn", false}},
            {{"kind", "log"}, {"text", "DevicePoseManager.OnTargetStatusChanged(LIMITED, INITIALIZING)"}},
            // The floor appears while tracking is limited: the see-through preview is drawn.
            {{"kind", "log"}, {"text", "DevicePoseManager.OnTargetStatusChanged(LIMITED, UNKNOWN)"}},
            {{"kind", "text_shown"}, {"path", kInstructions}, {"text", "Move to get better tracking for placing an anchor"}},
            {{"kind", "watch"}, {"path", kChair}, {"what", "material"}, {"material", "ChairBodyTransparent"}, {"drawn", true}},
            {{"kind", "log"}, {"text", "DevicePoseManager.OnTargetStatusChanged(TRACKED, NORMAL)"}},
            {{"kind", "text_shown"}, {"path", kInstructions}, {"text", "Tap to place Chair"}},
            // The tap places it: opaque, on its anchor.
            {{"kind", "log"}, {"text", "OnContentPlaced() called."}},
            {{"kind", "watch"}, {"path", kChair}, {"what", "material"}, {"material", "ChairBody"}, {"drawn", true}},
            {{"kind", "text_shown"}, {"path", kInstructions}, {"text", kWithoutPinch}},
            {{"kind", "target_status"}, {"name", "ChairAnchor"}, {"status", "TRACKED"}, {"observer", "anchor"}},
            // Six fingers switch pinch scaling on, five off.
            {{"kind", "text_shown"}, {"path", kInstructions}, {"text", kWithPinch}},
            {{"kind", "text_shown"}, {"path", kInstructions}, {"text", kWithoutPinch}},
            // Relocalizing: the hint at once, one reset 10 s later, back to the preview.
            {{"kind", "log"}, {"text", "DevicePoseManager.OnTargetStatusChanged(LIMITED, RELOCALIZING)"}},
            {{"kind", "status_shown"}, {"text", "Point back to previously seen area and rescan to relocalize."}},
            {{"kind", "log"}, {"text", "ResetDevicePose() called."}},
            {{"kind", "watch"}, {"path", kChair}, {"what", "material"}, {"material", "ChairBodyTransparent"}},
            {{"kind", "target_status"}, {"status", "NO_POSE"}, {"observer", "anchor"}},
            {{"kind", "status_cleared"}},
            {{"kind", "text_shown"}, {"path", kInstructions}, {"text", "Tap to place Chair"}},
        },
        &missing))
        << "missing " << missing.dump();

    // Exactly one reset, 10 s after relocalizing began at 13 s (the session's clock starts a frame in).
    std::vector<json> resets;
    for (const auto& e : OfKind(entries, "log"))
        if (e["text"] == "ResetDevicePose() called.") resets.push_back(e);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_NEAR(resets[0]["time"].get<double>(), 23.0, 0.1);
    // The options panel's settings leave relocalization to the scene: no second reset, no clearing.
    for (const auto& e : OfKind(entries, "status_cleared")) {
        const double at = e["time"];
        EXPECT_FALSE(at > 13.0 && at < 26.0) << e.dump();
    }

    // Placed at the floor point under the screen centre: the camera 1.4 m up, looking 45 degrees down.
    const json placed = WatchAt(entries, kChair, "pose", 5.5);
    ASSERT_FALSE(placed.is_null());
    EXPECT_NEAR(placed["position"][0].get<double>(), 0.0, 1e-3);
    EXPECT_NEAR(placed["position"][1].get<double>(), 0.0, 1e-3);
    EXPECT_NEAR(placed["position"][2].get<double>(), 1.4, 1e-3);
    EXPECT_NEAR(std::abs(Yaw(placed["rotation"])), 180.0, 0.1) << "it faces the camera";

    // The drag ends at (700, 900): the floor point under that pixel, worked out from the camera's
    // 60 degree vertical view on a 1080 x 2400 screen.
    const double tanHalf = std::tan(30.0 * M_PI / 180.0), aspect = 1080.0 / 2400.0;
    const double cx = (700.0 / 1080.0 * 2 - 1) * tanHalf * aspect, cy = (900.0 / 2400.0 * 2 - 1) * tanHalf;
    const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    const double dx = cx, dy = cy * c - s, dz = cy * s + c;
    const double t = 1.4 / -dy;
    const json dragged = WatchAt(entries, kChair, "pose", 7.0);
    EXPECT_NEAR(dragged["position"][0].get<double>(), dx * t, 1e-3);
    EXPECT_NEAR(dragged["position"][1].get<double>(), 0.0, 1e-3);
    EXPECT_NEAR(dragged["position"][2].get<double>(), dz * t, 1e-3);

    // The finger pair turns +30 degrees on screen: the chair turns -90 about its up axis.
    const json turned = WatchAt(entries, kChair, "pose", 8.5);
    EXPECT_NEAR(Yaw(turned["rotation"]), 90.0, 0.1);
    EXPECT_EQ(turned["position"], dragged["position"]) << "a twist does not move it";
}

TEST(PlacementRunTest, MidAirAsksForBetterTrackingThenPlacesTheDroneOnItsAnchor) {
    const auto entries = RunScene("3-MidAir", "midair.json", "midair.jsonl", 8,
                             {"MidAirStage/Drone", "MidAirStage/Drone:material"});
    ASSERT_FALSE(entries.empty());
    json missing;
    EXPECT_TRUE(ContainsInOrder(
        entries,
        {
            {{"kind", "watch"}, {"path", "MidAirStage/Drone"}, {"what", "material"}, {"drawn", false}},
            {{"kind", "text_shown"}, {"path", kInstructions}, {"text", "Need better tracking to place a Mid-Air Anchor"}},
            {{"kind", "status_shown"}, {"text", "Move slower"}},
            {{"kind", "text_shown"}, {"path", kInstructions}, {"text", "Tap to place Drone"}},
            {{"kind", "watch"}, {"path", "MidAirStage/Drone"}, {"what", "material"}, {"drawn", true}},
            {{"kind", "target_status"}, {"name", "DroneAnchor"}, {"status", "TRACKED"}, {"observer", "anchor"}},
        },
        &missing))
        << "missing " << missing.dump();
    // The tap at 2 s, with poor tracking, placed nothing; the one at 5 s did.
    for (const auto& e : OfKind(entries, "target_status")) {
        const double at = e["time"];
        EXPECT_GT(at, 5.0) << e.dump();
    }
    // One metre along the tap's ray from the camera at (0, 1.4, -0.2), looking ahead.
    const json drone = WatchAt(entries, "MidAirStage/Drone", "pose", 6.0);
    const double tanHalf = std::tan(30.0 * M_PI / 180.0);
    const double dy = (1400.0 / 2400.0 * 2 - 1) * tanHalf, len = std::sqrt(dy * dy + 1);
    EXPECT_NEAR(drone["position"][0].get<double>(), 0.0, 1e-3);
    EXPECT_NEAR(drone["position"][1].get<double>(), 1.4 + dy / len, 1e-3);
    EXPECT_NEAR(drone["position"][2].get<double>(), -0.2 + 1 / len, 1e-3);
}

}  // namespace
