// The coded-marker and cloud experiences run through the program, checked on
// the run trace: the demo sessions under assets/sessions/ and the dialogs of
// cloud errors.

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

std::filesystem::path Scratch() { return testsupport::TestFolder("korvamo-recognition-trace"); }

const std::string kSource = KORVAMO_SOURCE_DIR;

std::vector<json> RunTraced(const std::filesystem::path& dir, std::vector<std::string> args) {
    const auto trace = dir / "trace.jsonl";
    args.insert(args.end(), {"--trace", trace.string()});
    EXPECT_EQ(testsupport::RunProgram(args, dir), 0) << testsupport::ReadFile(dir / "err.txt");
    return testsupport::ReadTrace(trace);
}

std::vector<std::string> LogTexts(const std::vector<json>& entries, const std::string& part) {
    std::vector<std::string> out;
    for (const auto& e : OfKind(entries, "log")) {
        const std::string text = e["text"];
        if (text.find(part) != std::string::npos) out.push_back(text);
    }
    return out;
}

std::string PanelText(const std::string& id, const std::string& type, const std::string& description) {
    return "<color=yellow>Codetag Instance Id: </color>\n" + id + " - " + type +
           "\n\n<color=yellow>Codetag Type: </color>\n" + description;
}

// The first entry of a kind with these fields, or null.
json First(const std::vector<json>& entries, const json& fields) {
    for (const auto& e : entries) {
        bool match = true;
        for (const auto& [key, value] : fields.items()) match = match && e.contains(key) && e[key] == value;
        if (match) return e;
    }
    return nullptr;
}

TEST(RecognitionTraceTest, ThreeMarkersAndAMovingCamera) {
    const auto dir = Scratch();
    const auto entries = RunTraced(dir, {"--scene", "3-Codetags", "--session", kSource + "/assets/sessions/codetags.json",
                                   "--seconds", "7", "--watch", "Marker m12/OxygenTank(Clone)", "--watch",
                                   "Marker m21/Astronaut(Clone)", "--watch", "Marker mHello/Fissure(Clone)", "--watch",
                                   "Marker m21/Outline:material"});
    ASSERT_FALSE(entries.empty());

    // The handler's lines, in the order the markers came and went.
    EXPECT_EQ(LogTexts(entries, "<color=cyan>Codetag: "),
              (std::vector<std::string>{"<color=cyan>Codetag: Codetag, ID:12 tracked</color>",
                                        "<color=cyan>Codetag: Codetag, ID:21 tracked</color>",
                                        "<color=cyan>Codetag: Codetag, ID:hello tracked</color>",
                                        "<color=cyan>Codetag: Codetag, ID:12 lost</color>",
                                        "<color=cyan>Codetag: Codetag, ID:21 lost</color>",
                                        "<color=cyan>Codetag: Codetag, ID:hello lost</color>"}));
    // A texture per marker with an image; the string marker has none.
    EXPECT_EQ(LogTexts(entries, ", 2"), (std::vector<std::string>{"2, 2", "4, 2"}));
    EXPECT_FALSE(LogTexts(entries, "Codetag Instance Image is null.").empty());
    EXPECT_TRUE(LogTexts(entries, "[error]").empty());
    for (const auto& e : OfKind(entries, "log")) EXPECT_NE(e["level"], "error") << e.dump();

    // A copy of the matching augmentation under each marker, at the template's
    // offset from the marker's recorded pose, gone when its marker goes.
    struct Copy {
        const char* path;
        std::vector<double> position;
        double goneAt;
    };
    const Copy copies[] = {
        {"Marker m12/OxygenTank(Clone)", {0.0, 0.03, 0.4}, 5.0},
        {"Marker m21/Astronaut(Clone)", {0.1, 0.04, 0.7}, 6.0},
        {"Marker mHello/Fissure(Clone)", {-0.1, 0.001, 0.9}, 6.0},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.path);
        json w = First(entries, {{"kind", "watch"}, {"path", c.path}});
        ASSERT_FALSE(w.is_null());
        EXPECT_NEAR(w["time"].get<double>(), 0.5, 0.05);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(w["position"][i].get<double>(), c.position[i], 1e-4);
        json lost = First(entries, {{"kind", "watch_lost"}, {"path", c.path}});
        ASSERT_FALSE(lost.is_null());
        EXPECT_NEAR(lost["time"].get<double>(), c.goneAt, 0.05);
    }

    // Each marker's info canvas shows its text.
    EXPECT_FALSE(First(entries, {{"kind", "text_shown"}, {"path", "Marker m21/InfoCanvas/Info"},
                                 {"text", PanelText("21", "Numeric", "Astronaut")}})
                     .is_null());

    // The screen panel shows the closest marker 0.5 s after it became the
    // closest: 12 at the start (0.4 m), 21 after the camera moved at 2 s,
    // "hello" after the move at 3.5 s.
    const auto panel = [&] {
        std::vector<json> out;
        for (const auto& e : OfKind(entries, "text_shown"))
            if (e["path"] == "PanelCanvas/Panel/PanelInfo") out.push_back(e);
        return out;
    }();
    ASSERT_EQ(panel.size(), 3u);
    const struct {
        std::string text;
        double changedAt;
    } shown[] = {{PanelText("12", "Numeric", "Oxygen Tank"), 0.5},
                 {PanelText("21", "Numeric", "Astronaut"), 2.0},
                 {PanelText("hello", "String", ""), 3.5}};
    for (size_t i = 0; i < panel.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(panel[i]["text"], shown[i].text);
        // The player's clock runs two frames behind game time (the engine starts in frame 2).
        EXPECT_NEAR(panel[i]["time"].get<double>(), shown[i].changedAt + 2.0 / 60 + 0.5, 0.5 / 60);
    }

    // The outline turns green when its marker is extended tracked (a device run: hidden before).
    EXPECT_TRUE(ContainsInOrder(entries, {{{"kind", "watch"}, {"path", "Marker m21/Outline"},
                                           {"properties", {{"_Color", {0.0, 0.0, 0.0, 0.0}}}}},
                                          {{"kind", "watch"}, {"path", "Marker m21/Outline"},
                                           {"properties", {{"_Color", {0.0, 1.0, 0.0, 1.0}}}}}}));
}

TEST(RecognitionTraceTest, CloudRecognisesThreeTargetsResetsOnceAndRestartsAfterANetworkError) {
    const auto dir = Scratch();
    const auto entries =
        RunTraced(dir, {"--scene", "3-CloudReco", "--session", kSource + "/assets/sessions/cloud.json", "--input",
                  kSource + "/tests/data/recognition/cloud-dismiss.jsonl", "--seconds", "12", "--watch",
                  "CloudImageTarget/AstronautAugmentation", "--watch", "ContentManager/AstronautAugmentation",
                  "--watch", "CloudImageTarget/DroneAugmentation"});
    ASSERT_FALSE(entries.empty());

    // The four metadata lines of A and B; C has none.
    EXPECT_EQ(LogTexts(entries, "OnNewSearchResult"),
              (std::vector<std::string>{"<color=blue>OnNewSearchResult(): </color>A",
                                        "<color=blue>OnNewSearchResult(): </color>B",
                                        "<color=blue>OnNewSearchResult(): </color>C"}));
    json missing;
    EXPECT_TRUE(ContainsInOrder(entries,
                                {
                                    {{"kind", "log"}, {"text", "MetaData: Astronaut poster"}},
                                    {{"kind", "log"}, {"text", "TargetName: A"}},
                                    {{"kind", "log"}, {"text", "TrackingRating: 4"}},
                                    {{"kind", "log"}, {"text", "UniqueTargetId: a1b2c3"}},
                                    {{"kind", "log"}, {"text", "MetaData: Drone poster"}},
                                    {{"kind", "log"}, {"text", "TargetName: B"}},
                                    {{"kind", "log"}, {"text", "TrackingRating: 5"}},
                                    {{"kind", "log"}, {"text", "UniqueTargetId: d4e5f6"}},
                                    {{"kind", "log"}, {"text", "<color=blue>OnNewSearchResult(): </color>C"}},
                                    {{"kind", "log"}, {"text", "Target metadata not available."}},
                                },
                                &missing))
        << "missing " << missing.dump();

    // The augmentation swap: A onto the target, then back under the content
    // manager at local zero when B replaces it; C, without an entry, leaves B.
    EXPECT_TRUE(ContainsInOrder(
        entries,
        {
            {{"kind", "watch"}, {"path", "ContentManager/AstronautAugmentation"}},
            {{"kind", "text_shown"}, {"path", "CloudCanvas/InfoPanel/InfoText"},
             {"text", "Name: A\nRating: ★★★★☆\nMetaData: Astronaut poster\nTarget Id: a1b2c3"}},
            {{"kind", "watch"}, {"path", "CloudImageTarget/AstronautAugmentation"}},
            {{"kind", "watch_lost"}, {"path", "ContentManager/AstronautAugmentation"}},
            {{"kind", "watch_lost"}, {"path", "CloudImageTarget/AstronautAugmentation"}},
            {{"kind", "watch"}, {"path", "ContentManager/AstronautAugmentation"}, {"position", {0.0, 0.0, 0.0}}},
            {{"kind", "watch"}, {"path", "CloudImageTarget/DroneAugmentation"}},
            {{"kind", "text_shown"}, {"path", "CloudCanvas/InfoPanel/InfoText"},
             {"text", "Name: C\nRating: ★★☆☆☆\nMetaData: No\nTarget Id: g7h8i9"}},
        },
        &missing))
        << "missing " << missing.dump();
    // C has no augmentation: B's stays on the target until the scene goes.
    const json droneGone = First(entries, {{"kind", "watch_lost"}, {"path", "CloudImageTarget/DroneAugmentation"}});
    const json closed = First(entries, {{"kind", "message_box_closed"}});
    ASSERT_FALSE(closed.is_null());
    if (!droneGone.is_null()) EXPECT_GE(droneGone["frame"].get<int>(), closed["frame"].get<int>());

    // Extended tracking from 4.6 s: one reset 3 s later, none after.
    const auto resets = OfKind(entries, "log");
    std::vector<double> resetTimes;
    for (const auto& e : resets)
        if (e["text"] == "<color=blue>OnReset()</color>") resetTimes.push_back(e["time"]);
    ASSERT_EQ(resetTimes.size(), 1u);
    EXPECT_NEAR(resetTimes[0], 4.6 + 3.0, 0.05);

    // The network error's dialog; its dismissal starts the same experience
    // afresh through the loading scene (not a scene two build places back).
    EXPECT_TRUE(ContainsInOrder(
        entries,
        {
            {{"kind", "log"},
             {"level", "error"},
             {"text", "OnUpdateError() - Update Error: NO_NETWORK_CONNECTION\n\nNO NETWORK CONNECTION\n\nPlease check "
                      "your Internet connection and try again."}},
            {{"kind", "message_box_opened"},
             {"title", "Network Unavailable"},
             {"body", "<color=red>NO NETWORK CONNECTION</color>\n\nPlease check your Internet connection and try again."}},
            {{"kind", "message_box_closed"}, {"title", "Network Unavailable"}},
            {{"kind", "scene_activated"}, {"name", "2-Loading"}},
            {{"kind", "scene_activated"}, {"name", "3-CloudReco"}},
        },
        &missing))
        << "missing " << missing.dump();
    for (const auto& e : OfKind(entries, "scene_activated")) EXPECT_NE(e["name"], "3-CylinderTargets");
}

TEST(RecognitionTraceTest, ABadFrameErrorNamesItsFrameAndItsDismissalKeepsTheScene) {
    const auto dir = Scratch();
    // 16 frames a second: the component's queries of 0.5 s end in frames 10, 19, ..., 1234.
    const auto entries =
        RunTraced(dir, {"--scene", "3-CloudReco", "--session", kSource + "/tests/data/recognition/bad-frame.json", "--input",
                  kSource + "/tests/data/recognition/bad-frame-dismiss.jsonl", "--fps", "16", "--seconds", "79"});
    const auto boxes = OfKind(entries, "message_box_opened");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["frame"], 1234);
    EXPECT_EQ(boxes[0]["title"], "Bad Frame Quality");
    EXPECT_EQ(boxes[0]["body"],
              "<color=red>BAD FRAME QUALITY</color>\n\nLow-frame quality has been continuously observed.\n\nError "
              "Event Received on Frame: 1234");
    EXPECT_FALSE(First(entries, {{"kind", "message_box_closed"}, {"title", "Bad Frame Quality"}}).is_null());
    EXPECT_EQ(OfKind(entries, "scene_activated").size(), 1u) << "the scene stays";
}

TEST(RecognitionTraceTest, BooksRecognisesItsCovers) {
    const auto dir = Scratch();
    const auto entries = RunTraced(dir, {"--scene", "3-Books", "--session", kSource + "/assets/sessions/books.json",
                                   "--seconds", "8", "--watch", "CloudImageTarget/Book1Augmentation", "--watch",
                                   "CloudImageTarget/Book2Augmentation"});
    json missing;
    EXPECT_TRUE(ContainsInOrder(entries,
                                {
                                    {{"kind", "text_shown"},
                                     {"text", "Name: Book1\nRating: ★★★★★\nMetaData: The Little Prince\nTarget Id: bk-0001"}},
                                    {{"kind", "watch"}, {"path", "CloudImageTarget/Book1Augmentation"}},
                                    {{"kind", "watch_lost"}, {"path", "CloudImageTarget/Book1Augmentation"}},
                                    {{"kind", "watch"}, {"path", "CloudImageTarget/Book2Augmentation"}},
                                },
                                &missing))
        << "missing " << missing.dump();
}

}  // namespace
