// Finding UI elements by the text they show, and scripted taps that use it.

#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "zelto/InputScript.h"
#include "zelto/ui/Button.h"
#include "zelto/ui/EventSystem.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/Text.h"
#include "zelto/ui/TextFinder.h"

using namespace zelto;

namespace {

class TextFinderTest : public testsupport::UiTest {
protected:
    // Hands the finder to Input, which uses it to turn the text of a scripted tap into an object;
    // lookups through Found call it directly.
    TextFinderTest() { Input::Of(engine).SetTextFinder(&FindElementShowingText); }

    // A button with its label on a child, as the shipped scenes build them.
    Button* MakeButton(const std::string& name, Transform* parent, Vector2 centre, const std::string& label) {
        SceneObject* go = MakeBox(name, parent, centre, {200, 80});
        go->Attach<Image>();
        auto* button = go->Attach<Button>();
        // The label is an object of its own, so a lookup has to climb from the text to the button
        // above it to return StartButton.
        MakeBox(name + "Label", &go->transform(), {0, 0}, {200, 80})->Attach<Text>()->SetText(label);
        return button;
    }
    Text* MakeText(const std::string& name, Transform* parent, Vector2 centre, const std::string& text) {
        auto* t = MakeBox(name, parent, centre, {200, 80})->Attach<Text>();
        t->SetText(text);
        return t;
    }
    std::string Found(std::string_view text) {
        // No match comes back as null and is turned into "none", so a failed lookup can be
        // compared as text.
        SceneObject* go = FindElementShowingText(engine, text);
        return go ? go->name() : "none";
    }
};

TEST_F(TextFinderTest, FindsTheTopmostActiveElementShowingTheText) {
    Canvas* back = MakeCanvas("Back");
    Button* start = MakeButton("StartButton", &back->transform(), {0, 0}, "Start");
    Text* title = MakeText("Title", &back->transform(), {0, 400}, "<b>Korvamo</b> AR");
    Frames(1);
    EXPECT_EQ(Found("Start"), "StartButton") << "a button's label leads to the button";
    EXPECT_EQ(Found("Korvamo AR"), "Title") << "tags of rich text are not shown";
    EXPECT_EQ(Found("Star"), "none") << "the whole text, not a part of it";
    // No frame runs between this change and the lookup, so the finder has to go by the current
    // settings. The same holds for the colour and enable changes below.
    title->richText = false;
    EXPECT_EQ(Found("Korvamo AR"), "none") << "without rich text the tags show";

    Canvas* front = MakeCanvas("Front", 5);
    Text* over = MakeText("Over", &front->transform(), {0, 0}, "Start");
    Frames(1);
    EXPECT_EQ(Found("Start"), "Over") << "the higher stack order is on top";
    over->color.a = 0;
    EXPECT_EQ(Found("Start"), "StartButton") << "a transparent text shows nothing";
    over->color.a = 1;
    over->SetEnabled(false);
    EXPECT_EQ(Found("Start"), "StartButton") << "a disabled text shows nothing";
    // The canvas goes off before the text comes back on, so the canvas alone hides it.
    front->SetEnabled(false);
    over->SetEnabled(true);
    EXPECT_EQ(Found("Start"), "StartButton") << "nor does a text on a disabled canvas";
    start->sceneObject().SetActive(false);
    // Over is still on the disabled canvas, and the label goes inactive with its button, so
    // nothing shows the text.
    EXPECT_EQ(Found("Start"), "none");

    // Within one canvas, the one drawn later is on top.
    front->SetEnabled(true);
    // Over and Later lie 400 apart and do not overlap, so drawing order decides here, not a hit at
    // some point.
    MakeText("Later", &front->transform(), {0, -400}, "Start");
    Frames(1);
    EXPECT_EQ(Found("Start"), "Later");
}

TEST_F(TextFinderTest, ScriptedTapByTextClicksTheButtonAndAMissingTextIsAnError) {
    // Turns the scripted taps into clicks on the buttons.
    engine.CreateSceneObject("EventSystem")->Attach<EventSystem>();
    Canvas* canvas = MakeCanvas("Canvas");
    int starts = 0, quits = 0;
    MakeButton("StartButton", &canvas->transform(), {0, 200}, "Start")->onClick.AddListener([&] { ++starts; });
    MakeButton("QuitButton", &canvas->transform(), {0, -200}, "Sair")->onClick.AddListener([&] { ++quits; });
    Input::Of(engine).SetSource(InputScript::Parse(R"({"t": 0.1, "tapText": "Sair"}
{"t": 0.2, "tap": {"text": "Start"}}
{"t": 0.3, "tapText": "Nowhere"}
)",
                                                   "menu.jsonl"));
    // 20 frames of 0.05 s make 1 s, well past the last script line at 0.3 s.
    Frames(20, 0.05f);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(quits, 1);
    bool logged = false;
    // The third tap finds no element. The expected error names the script, its line and the text,
    // so one substring match checks both the place and the reason.
    for (const auto& e : log->entries())
        logged |= e.level == LogLevel::Error &&
                  e.text.find("menu.jsonl line 3: cannot reach the text \"Nowhere\": no active UI element shows "
                              "\"Nowhere\"") != std::string::npos;
    EXPECT_TRUE(logged) << testing::PrintToString(log->Texts());
}

}  // namespace
