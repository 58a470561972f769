/*
 * Checks the trace, a file holding one JSON object per line that records what the engine did. Line
 * building and watch parsing are tested alone; the rest run on a fixture that installs a trace
 * writing to a file in the data folder. Those tests change something, step frames so the entries
 * reach the file, then read it back, either whole or only the part added by the last frames.
 * Expected entries name just the fields that matter, so most tests also check how many entries
 * there are.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/AppTest.h"
#include "support/ReadFile.h"
#include "support/TraceFile.h"
#include "zelto/Application.h"
#include "zelto/Log.h"
#include "zelto/SceneManager.h"
#include "zelto/Trace.h"
#include "zelto/AssetStore.h"
#include "zelto/render/Shader.h"
#include "zelto/render/MeshRenderer.h"
#include "zelto/render/Material.h"
#include "zelto/anim/AnimatorGraph.h"
#include "zelto/anim/Animator.h"
#include "zelto/anim/StateBehaviour.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/Text.h"

using namespace zelto;
using nlohmann::json;
using testsupport::ContainsInOrder;
using testsupport::OfKind;

namespace {

// --- the line format ---------------------------------------------------------

TEST(TraceLineTest, FrameTimeAndKindComeFirstAndTextsSurviveEscaping) {
    // The read-back text is separate from the input because it may differ: a byte that is not
    // valid UTF-8 comes back as the replacement character U+FFFD.
    struct Case {
        const char* name;
        std::string text;
        std::string readBack;
    };
    const std::vector<Case> cases = {
        {"quote and backslash", "say \"hi\" \\ bye", "say \"hi\" \\ bye"},
        {"newline and tab", "one\ntwo\tthree", "one\ntwo\tthree"},
        {"control character", std::string("a\x01z"), std::string("a\x01z")},
        {"accented letters", "Câmera AR", "Câmera AR"},
        {"invalid UTF-8 is replaced, not lost", std::string("bad \xff byte"), "bad \xEF\xBF\xBD byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = Trace::Line(12, 0.2, "log", {{"level", "info"}, {"text", c.text}});
        // Readers split the file at line ends, so a newline inside a text has to be escaped.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        const json entry = json::parse(line);
        EXPECT_EQ(entry["text"], c.readBack);
        // A parsed object sorts its keys, so the order is read from the line itself.
        EXPECT_EQ(line.rfind("{\"frame\":12,\"time\":0.2,\"kind\":\"log\",\"level\":\"info\",\"text\":", 0), 0u) << line;
    }
}

TEST(TraceLineTest, GameTimeIsRoundedToMicroseconds) {
    // 1/60 is 0.016666..., which rounds to 0.016667 at six decimals.
    EXPECT_EQ(json::parse(Trace::Line(1, 1.0 / 60.0, "quit", json::object()))["time"], 0.016667);
}

TEST(TraceWatchTest, ParsesPathAndKind) {
    struct Case {
        const char* option;
        bool ok;
        const char* path;
        TraceWatch::What what;
    };
    // Without a suffix the kind is Pose. An unknown kind or an empty path is refused, and in those
    // rows the path and kind columns are not compared.
    for (const Case& c : {Case{"Cube", true, "Cube", TraceWatch::What::Pose},
                          Case{"Root/Cube:pose", true, "Root/Cube", TraceWatch::What::Pose},
                          Case{"Canvas/Panel:rect", true, "Canvas/Panel", TraceWatch::What::Rect},
                          Case{"Drone:animator", true, "Drone", TraceWatch::What::Animator},
                          Case{"Chair:material", true, "Chair", TraceWatch::What::Material},
                          Case{"Cube:colour", false, "", TraceWatch::What::Pose},
                          Case{":rect", false, "", TraceWatch::What::Pose}}) {
        SCOPED_TRACE(c.option);
        std::string error;
        auto w = TraceWatch::Parse(c.option, error);
        // Fatal, because the result is dereferenced below when a value is expected.
        ASSERT_EQ(w.has_value(), c.ok) << error;
        if (!c.ok) {
            // The error has to quote the option, so that a user who passed several can tell which
            // one was refused.
            EXPECT_NE(error.find(c.option), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(w->path, c.path);
        EXPECT_EQ(w->what, c.what);
    }
}

// --- entries fed by the engine -------------------------------------------------

std::string DataScene(const std::string& name) {
    return std::string(KORVAMO_SOURCE_DIR) + "/tests/data/scenes/" + name;
}

// Adds a trace to the application fixture. The engine is given the shared pointer, and the fixture
// keeps a raw one for direct calls.
class TraceTest : public testsupport::AppTest {
protected:
    TraceTest() {
        // Must come before the open, which can create the file but not its folder.
        std::filesystem::create_directories(dataDir);
        file = dataDir / "trace.jsonl";
        trace = &engine.Set(std::make_shared<Trace>(engine, ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), true));
    }
    // Runs while the inherited engine still exists.
    ~TraceTest() override { Trace::Stop(engine); }

    std::vector<json> Entries() { return testsupport::ReadTrace(file); }
    // The entries of the frames stepped from here on.
    std::vector<json> EntriesOf(int frames) {
        // Remembers how many entries there were and later returns the ones after them, which works
        // because the file only grows.
        const size_t before = Entries().size();
        Frames(frames);
        auto all = Entries();
        return {all.begin() + long(before), all.end()};
    }

    std::filesystem::path file;
    Trace* trace = nullptr;
};

TEST_F(TraceTest, EachSceneStepSaysTheSceneItsIndexAndHowItWasLoaded) {
    scenes().SetBuildList({{"First", DataScene("First.json")}, {"Second", DataScene("Second.json")}});
    scenes().LoadScene("First");
    Frames(1);
    auto load = scenes().LoadSceneInBackground("Second");
    ASSERT_NE(load, nullptr);
    while (!load->isFinished()) Frames(1);
    // A scene loaded straight from a file gets the name passed in and has no place in the build
    // list, so its index is -1.
    ASSERT_TRUE(scenes().LoadSceneFile(DataScene("First.json"), "Extra"));
    Frames(1);

    const auto steps = Entries();
    json missing;
    EXPECT_TRUE(ContainsInOrder(steps,
                                {
                                    {{"kind", "scene_requested"}, {"name", "First"}, {"buildIndex", 0}, {"how", "direct"}},
                                    {{"kind", "scene_loaded"}, {"name", "First"}, {"how", "direct"}},
                                    {{"kind", "scene_activated"}, {"name", "First"}, {"how", "direct"}},
                                    {{"kind", "scene_requested"}, {"name", "Second"}, {"buildIndex", 1}, {"how", "background"}},
                                    {{"kind", "scene_loaded"}, {"name", "Second"}, {"how", "background"}},
                                    {{"kind", "scene_activated"}, {"name", "Second"}, {"how", "background"}},
                                    {{"kind", "scene_requested"}, {"name", "Extra"}, {"buildIndex", -1}, {"how", "file"}},
                                    {{"kind", "scene_activated"}, {"name", "Extra"}, {"how", "file"}},
                                },
                                &missing))
        << "missing " << missing.dump();
    // Every entry carries its frame and game time, and they never go back.
    int64_t frame = 0;
    for (const auto& e : steps) {
        ASSERT_TRUE(e.contains("frame") && e.contains("time")) << e.dump();
        // Equal frames are allowed, since several entries can belong to one frame.
        EXPECT_GE(e["frame"].get<int64_t>(), frame);
        frame = e["frame"];
    }
}

TEST_F(TraceTest, TextsAreWrittenWhenTheyAppearChangeChangeTheirDrawnAlphaAndGo) {
    // The label sits two levels below the canvas, so the group's alpha, the panel's active state
    // and the canvas each affect it from above.
    auto* canvasGo = engine.CreateSceneObject("Canvas", nullptr, std::make_unique<RectTransform>());
    canvasGo->Attach<Canvas>();
    auto* panel = engine.CreateSceneObject("Panel", &canvasGo->transform(), std::make_unique<RectTransform>());
    auto* group = panel->Attach<CanvasGroup>();
    auto* label = engine.CreateSceneObject("Label", &panel->transform(), std::make_unique<RectTransform>());
    auto* text = label->Attach<Text>();
    text->text = "Hello";
    text->color = Color{1, 0, 0, 1};

    // Steps run in order on the same objects, so each starts from the state the previous one left;
    // reordering or removing a row changes what the later ones should expect.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<json> expected;  // the entries of the frame after the change
    };
    // The written alpha is the product of the color's, the group's and the text's rendered alpha.
    // 1 x 0.5 gives 0.5, and the cross-fade to 0.5 makes it 0.25. When the group returns to 1 the
    // cross-fade still holds, so 0.5 is written and not 1. These fractions are exact in binary, so
    // comparing for equality works.
    const std::vector<Step> steps = {
        {"appears", [] {}, {{{"kind", "text_shown"}, {"path", "Canvas/Panel/Label"}, {"text", "Hello"}, {"color", {1.0, 0.0, 0.0, 1.0}}}}},
        {"unchanged", [] {}, {}},
        {"new text", [&] { text->SetText("Olá"); }, {{{"kind", "text_shown"}, {"text", "Olá"}}}},
        {"group alpha", [&] { group->alpha = 0.5f; }, {{{"kind", "text_shown"}, {"color", {1.0, 0.0, 0.0, 0.5}}}}},
        {"cross-fade on top of it", [&] { text->SetRenderedAlpha(0.5f); }, {{{"kind", "text_shown"}, {"color", {1.0, 0.0, 0.0, 0.25}}}}},
        {"drawn fully transparent", [&] { group->alpha = 0; }, {{{"kind", "text_hidden"}, {"path", "Canvas/Panel/Label"}, {"text", "Olá"}}}},
        {"back", [&] { group->alpha = 1; }, {{{"kind", "text_shown"}, {"color", {1.0, 0.0, 0.0, 0.5}}}}},
        {"emptied", [&] { text->SetText(""); }, {{{"kind", "text_hidden"}}}},
        {"refilled", [&] { text->SetText("Again"); }, {{{"kind", "text_shown"}, {"text", "Again"}}}},
        {"object made inactive", [&] { panel->SetActive(false); }, {{{"kind", "text_hidden"}}}},
        {"active again", [&] { panel->SetActive(true); }, {{{"kind", "text_shown"}}}},
        {"canvas disabled", [&] { canvasGo->FindComponent<Canvas>()->SetEnabled(false); }, {{{"kind", "text_hidden"}}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        std::vector<json> got;
        // Other kinds of entry may share the frame and are not this test's concern.
        for (const auto& e : EntriesOf(1))
            if (e["kind"] == "text_shown" || e["kind"] == "text_hidden") got.push_back(e);
        // The size check makes the match strict: an extra entry would pass the in-order check
        // unnoticed.
        ASSERT_EQ(got.size(), s.expected.size()) << json(got).dump();
        EXPECT_TRUE(ContainsInOrder(got, s.expected)) << json(got).dump();
    }
}

TEST_F(TraceTest, AddressesPauseLogLinesAndQuitAreWrittenAsTheyHappen) {
    Application& app = Application::Of(engine);
    // The quotes in the address check that it is escaped in the file and comes back unchanged.
    app.OpenAddress("https://example.com/a?b=\"c\"");
    app.OpenAddress("file:///etc/passwd");  // refused: a warning, no address
    app.SetPaused(true);
    app.SetPaused(true);  // no change, no entry
    app.SetPaused(false);
    Log::Info("plain line");
    app.Quit();
    // Entries are written out at the end of a frame, so one has to run before the file is read.
    Frames(1);
    const auto entries = Entries();
    json missing;
    EXPECT_TRUE(ContainsInOrder(entries,
                                {
                                    {{"kind", "url_opened"}, {"url", "https://example.com/a?b=\"c\""}},
                                    {{"kind", "log"}, {"level", "warning"}},
                                    {{"kind", "app_paused"}},
                                    {{"kind", "app_resumed"}},
                                    {{"kind", "log"}, {"level", "info"}, {"text", "plain line"}},
                                    {{"kind", "quit"}, {"exitCode", 0}},
                                },
                                &missing))
        << "missing " << missing.dump();
    // The refused address must not appear here, only as the warning checked above.
    EXPECT_EQ(OfKind(entries, "url_opened").size(), 1u);
    EXPECT_EQ(OfKind(entries, "app_paused").size(), 1u);
    Frames(1);
    EXPECT_EQ(OfKind(Entries(), "quit").size(), 1u) << "a quit is written once";
}

TEST_F(TraceTest, EntriesReachTheFileAtTheEndOfTheFrameNotBefore) {
    trace->Write("mark");
    // The entry is held in memory until the frame ends; reading the file now finds none.
    EXPECT_TRUE(Entries().empty());
    Frames(1);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0]["kind"], "mark");
    // A frame with nothing to say writes nothing.
    Frames(3);
    EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(TraceTest, WatchedValuesAreWrittenWhenTheyChangeAndWhenTheObjectGoes) {
    auto* cube = engine.CreateSceneObject("Cube");
    auto* canvasGo = engine.CreateSceneObject("Canvas", nullptr, std::make_unique<RectTransform>());
    canvasGo->Attach<Canvas>();
    auto* panel = engine.CreateSceneObject("Panel", &canvasGo->transform(), std::make_unique<RectTransform>());
    auto& rect = static_cast<RectTransform&>(panel->transform());
    rect.SetExtraSize({100, 50});
    std::string error;
    // The options are known to be valid, so the result is used without a check. The order of
    // adding matters, as the entries of a frame are read below in the same order.
    trace->AddWatch(*TraceWatch::Parse("Cube", error));
    trace->AddWatch(*TraceWatch::Parse("Canvas/Panel:rect", error));

    // The first frame after adding writes each watch once, giving later changes a starting value.
    auto first = EntriesOf(1);
    ASSERT_EQ(OfKind(first, "watch").size(), 2u) << json(first).dump();
    EXPECT_EQ(OfKind(first, "watch")[0]["position"], json({0.0, 0.0, 0.0}));
    EXPECT_EQ(OfKind(first, "watch")[1]["what"], "rect");
    EXPECT_TRUE(EntriesOf(2).empty()) << "nothing moved";

    cube->transform().localPosition = {1, 2, 3};
    auto moved = OfKind(EntriesOf(1), "watch");
    // Just one entry: the panel did not change, so its watch stays silent.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0]["path"], "Cube");
    EXPECT_EQ(moved[0]["position"], json({1.0, 2.0, 3.0}));

    rect.SetExtraSize({200, 50});
    auto resized = OfKind(EntriesOf(1), "watch");
    ASSERT_EQ(resized.size(), 1u);
    // Element 2 is the width, which follows the first component of the extra size.
    EXPECT_EQ(resized[0]["rect"][2], 200.0);

    engine.Destroy(cube);
    // Two frames show that the loss is reported once and not repeated in every later frame.
    auto gone = EntriesOf(2);
    ASSERT_EQ(OfKind(gone, "watch_lost").size(), 1u);
    EXPECT_EQ(OfKind(gone, "watch_lost")[0]["path"], "Cube");
}

TEST_F(TraceTest, AnimatorParametersAndMaterialPropertiesAreWatchedByName) {
    auto* drone = engine.CreateSceneObject("Drone");
    auto* animator = drone->Attach<Animator>();
    // One parameter has no default and the other has, so the first entry covers both ways of
    // getting an initial value.
    animator->SetGraph(AnimatorGraph::FromJson(Json::parse(R"({
      "parameters": [{"name": "IsScanning", "type": "Bool"}, {"name": "Speed", "type": "Float", "default": 0.5}],
      "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [{"name": "Idle"}]}]})"),
                                               "Drone", AssetStore::Of(engine)));
    auto* chair = engine.CreateSceneObject("Chair");
    // Kept in a local as well as given to the renderer, so the color can be changed through it
    // further down.
    auto material = std::make_shared<Material>(Shader::Find(AssetStore::Of(engine), "Unlit/Color"));
    material->name = "ChairBody";
    chair->Attach<MeshRenderer>()->SetSlotMaterial(material);
    std::string error;
    trace->AddWatch(*TraceWatch::Parse("Drone:animator", error));
    trace->AddWatch(*TraceWatch::Parse("Chair:material", error));

    auto first = OfKind(EntriesOf(1), "watch");
    ASSERT_EQ(first.size(), 2u) << json(first).dump();
    // Bools are written as numbers, 0.0 or 1.0. A list of name and value pairs builds a JSON
    // object here, whereas the plain lists of numbers elsewhere build arrays.
    EXPECT_EQ(first[0]["parameters"], json({{"IsScanning", 0.0}, {"Speed", 0.5}}));
    EXPECT_EQ(first[1]["material"], "ChairBody");
    // The test has set no color yet, so this is the value the material starts with.
    EXPECT_EQ(first[1]["properties"]["_Color"], json({1.0, 1.0, 1.0, 1.0}));
    EXPECT_TRUE(OfKind(EntriesOf(2), "watch").empty()) << "nothing changed";

    animator->SetBool("IsScanning", true);
    material->SetColor("_Color", Color{1, 0, 0, 0.5f});
    auto changed = OfKind(EntriesOf(1), "watch");
    // The two changes belong to different watches, so each gives its own entry in the same frame.
    ASSERT_EQ(changed.size(), 2u) << json(changed).dump();
    EXPECT_EQ(changed[0]["parameters"]["IsScanning"], 1.0);
    EXPECT_EQ(changed[1]["properties"]["_Color"], json({1.0, 0.0, 0.0, 0.5}));
}

}  // namespace
