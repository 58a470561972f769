// The mission scene "3-ImageTargets" run end to end through the program with
// the bundled demo session, checked on its run trace: the astronaut enters
// one second after its target is found, its animator's states call its
// methods by name without a warning, and the target's scan effect starts
// once, at the first tracked report, and follows the target's centre and size.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/Program.h"
#include "support/ScratchDir.h"
#include "support/ReadFile.h"
#include "support/TraceFile.h"

using nlohmann::json;
using testsupport::OfKind;

namespace {

std::filesystem::path Scratch() { return testsupport::TestFolder("korvamo-mission-run"); }

// The entries of a kind whose fields hold `fields`.
std::vector<json> Matching(const std::vector<json>& entries, const std::string& kind, const json& fields) {
    std::vector<json> out;
    for (const json& e : OfKind(entries, kind)) {
        bool all = true;
        for (const auto& [key, value] : fields.items())
            if (!e.contains(key) || e[key] != value) all = false;
        if (all) out.push_back(e);
    }
    return out;
}

TEST(MissionSceneRunTest, TheAstronautItsStatesAndItsTargetEffectFollowTheDemoSession) {
    const auto dir = Scratch();
    const auto trace = dir / "trace.jsonl";
    // 12 s: the demo finds the astronaut at 2 s and loses it at 8 s, once.
    ASSERT_EQ(testsupport::RunProgram({"--scene", "3-ImageTargets", "--seconds", "12", "--trace", trace.string(),
                                       "--watch", "Astronaut", "--watch", "Astronaut/TargetEffect:material", "--watch",
                                       "Astronaut/Character/RockPile:material"},
                                      dir),
              0)
        << testsupport::ReadFile(dir / "err.txt");
    const auto entries = testsupport::ReadTrace(trace);

    const auto found = Matching(entries, "target_status", {{"name", "Astronaut"}, {"status", "TRACKED"}});
    ASSERT_EQ(found.size(), 1u);
    const int64_t foundFrame = found[0]["frame"];
    const double foundAt = found[0]["time"];

    // The enter step, one second of game time after the target was found.
    const auto entered = Matching(entries, "augmentation_entered", {{"path", "Astronaut/Character"}});
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0]["type"], "Astronaut");
    EXPECT_NEAR(double(entered[0]["time"]) - foundAt, 1.0, 1e-6);

    // The controller's states call the astronaut's methods, in the order it runs them.
    std::vector<std::string> calls;
    for (const json& e : Matching(entries, "state_method", {{"path", "Astronaut/Character"}}))
        calls.push_back(std::string(e["event"]) + " " + std::string(e["method"]));
    EXPECT_EQ(calls, (std::vector<std::string>{"exit StartDrilling", "enter SetAnimationIsDrillingToTrue",
                                               "enter SetAnimationDrillEffectOn"}));
    // ... with no warning of any kind (a name that did not resolve would warn).
    for (const json& e : OfKind(entries, "log")) EXPECT_NE(e["level"], "warning") << e.dump();
    // The drill effect faded the rock pile in.
    const auto pile = Matching(entries, "watch", {{"path", "Astronaut/Character/RockPile"}});
    ASSERT_FALSE(pile.empty());
    EXPECT_EQ(pile.back()["properties"]["_Color"][3], 1.0);

    // The scan effect: started once, in the frame of the first tracked report.
    const auto started = Matching(entries, "effect_started", {{"path", "Astronaut/TargetEffect"}});
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["frame"], foundFrame);

    // Every frame the target moved, the effect's centre is the target's position (w = 0)
    // and its size the image target's measures.
    std::map<int64_t, json> targetPose;
    for (const json& e : Matching(entries, "watch", {{"path", "Astronaut"}})) targetPose[e["frame"]] = e["position"];
    int compared = 0;
    for (const json& e : Matching(entries, "watch", {{"path", "Astronaut/TargetEffect"}})) {
        const int64_t frame = e["frame"];
        if (frame < foundFrame) continue;
        const json& p = e["properties"];
        EXPECT_EQ(p["_Scale"], json::array({0.247, 0.173, 0.0, 0.0})) << "frame " << frame;
        EXPECT_EQ(p["_Center"][3], 0.0);
        if (auto it = targetPose.find(frame); it != targetPose.end()) {
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(double(p["_Center"][i]), double(it->second[i]), 1e-4);
            ++compared;
        }
    }
    EXPECT_GT(compared, 10);
}

}  // namespace
