/*
 * Loads small scenes written as JSON and checks how the about screen fills its texts and answers
 * keys. Each test puts a scene for one sample into a temporary build, loads it and runs a frame.
 * Texts are filled once the AR engine has been initialized, whether that happens before or after
 * the scene loads, so the tests vary the order of those two steps. The key test releases keys and
 * then looks at the quit counter and the active scene.
 */
#include "framework/AboutManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/AboutScreenInfo.h"
#include "framework/ExperienceTestScenes.h"
#include "support/AppTest.h"
#include "trekora/ArEngine.h"
#include "zelto/ui/RichText.h"
#include "zelto/ui/Text.h"

namespace {

// An about scene for `sample`, with or without its texts; "Next" follows it in the build.
std::string AboutScene(const std::string& sample, bool withTexts) {
    // The order of the children matters. An inactive text stands before the title and another
    // active one after the description, so the test can tell that the first active text is the one
    // chosen.
    std::string texts = R"(, "children": [
       {"name": "Hidden", "active": false, "layer": 5, "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]},
       {"name": "Title", "layer": 5, "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]},
       {"name": "Description", "layer": 5, "transform": {"type": "RectTransform"}, "components": [{"type": "RichText"}]},
       {"name": "Label", "layer": 5, "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]}
     ])";
    // `sample` is pasted into the JSON as it stands, so a name must bring its own quotes while a
    // number is passed bare.
    return R"({"objects": [
  {"name": "Canvas", "layer": 5, "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
   "children": [
     {"name": "About", "layer": 5, "transform": {"type": "RectTransform"},
      "components": [{"type": "AboutManager", "fields": {"AboutScreenSampleInfo": )" +
           sample + "}}]" + (withTexts ? texts : "") + R"(}
   ]}
]})";
}

class AboutManagerTest : public testsupport::AppTest {
protected:
    AboutManagerTest() : build(dataDir / "scenes") {}

    void Open(const std::string& sample, bool withTexts = true) {
        build.Add("About", AboutScene(sample, withTexts)).AddEmpty("Next");
        build.Install(scenes());
        // A failed assertion leaves this helper but not the calling test, which goes on with
        // whatever scene is active.
        ASSERT_TRUE(LoadScene("About")) << testing::PrintToString(log->Texts());
        Frames(1);
    }
    // A missing object records a failure and reads as an empty text, so the test continues without
    // following a null pointer.
    std::string TextOf(const char* path) {
        auto* go = engine.activeScene().Find(std::string("Canvas/About/") + path);
        if (!go) {
            ADD_FAILURE() << "no " << path;
            return {};
        }
        // The shared base type finds both kinds of component: Title carries a Text and Description
        // a RichText.
        return go->FindComponent<zelto::TextGraphic>()->text;
    }

    testsupport::TestBuild build;
};

TEST_F(AboutManagerTest, FillsTitleAndDescriptionByTheValuesName) {
    struct Case {
        const char* sample;  // as the scene file gives it
        const char* key;
        const char* title;
    };
    // A scene may give the sample as a name or as a number. The number 10 stands for Books, and
    // the table is then searched by that name.
    const Case cases[] = {
        {"\"ImageTargets\"", "ImageTargets", "Image Targets (from database)"},
        {"10", "Books", "Books"},
        {"\"ModelTargetsTest\"", "ModelTargetsTest", "Model Targets Test"},
        // Names the table lacks.
        {"\"Codetag\"", "Codetag", "Key not found."},
        {"\"ModelTargets\"", "ModelTargets", "Key not found."},
    };
    // The AR engine is already initialized before the scenes load, so the manager must fill its
    // texts without waiting for another event.
    trekora::ArEngine::Of(engine).Initialize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        Open(c.sample);
        EXPECT_EQ(TextOf("Title"), c.title);
        EXPECT_EQ(TextOf("Description"), AboutScreenInfo(engine).GetDescription(c.key));
        // The first active text takes the title; the inactive one and the later ones keep theirs.
        EXPECT_EQ(TextOf("Hidden"), "");
        EXPECT_EQ(TextOf("Label"), "");
    }
}

TEST_F(AboutManagerTest, FillsOnEveryInitializedEventOnly) {
    Open("\"GroundPlane\"");
    EXPECT_EQ(TextOf("Title"), "");  // the engine has not reported
    auto& ar = trekora::ArEngine::Of(engine);
    ar.Initialize();
    EXPECT_EQ(TextOf("Title"), "Ground Plane");
    auto* title = engine.activeScene().Find("Canvas/About/Title")->FindComponent<zelto::Text>();
    title->SetText("changed");
    // Initializing again after a shutdown raises the event a second time, and the fill replaces
    // the text changed by hand.
    ar.Deinitialize();
    ar.Initialize();
    EXPECT_EQ(TextOf("Title"), "Ground Plane");
}

TEST_F(AboutManagerTest, WithoutItsTextsBuildsTheTableThenLogsAnErrorAndFillsNothing) {
    trekora::ArEngine::Of(engine).Initialize();
    Open("\"ImageTargets\"", false);
    EXPECT_EQ(log->Count(zelto::LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains(zelto::LogLevel::Error, "AboutManager on 'About' needs a Text (title) and a RichText "
                                                      "(description) on its object or below it."));
    // The table is built first: it logs the engine versions before the texts are looked for.
    const auto texts = log->Texts();
    // The search finds the first line that starts with each prefix. Comparing the two iterators
    // then compares positions in the log, where a smaller one means an earlier line.
    const auto versions = std::find_if(texts.begin(), texts.end(),
                                       [](const std::string& t) { return t.rfind("Trekora Engine ", 0) == 0; });
    const auto error = std::find_if(texts.begin(), texts.end(),
                                    [](const std::string& t) { return t.rfind("AboutManager on ", 0) == 0; });
    ASSERT_NE(versions, texts.end());
    EXPECT_LT(versions, error);
}

TEST_F(AboutManagerTest, KeysAskForTheNextSceneAndQuit) {
    struct Case {
        const char* name;
        std::vector<zelto::InputKey> keys;  // released in the same frame
        bool editor;
        const char* scene;
        bool quit;
    };
    // The two keys act independently: with both released in one frame the next scene is asked for
    // and the application is told to quit as well. In editor mode escape does not quit.
    const Case cases[] = {
        {"return", {zelto::InputKey::Return}, false, "Next", false},
        {"game-pad button", {zelto::InputKey::GamePadButton0}, false, "Next", false},
        {"escape", {zelto::InputKey::Escape}, false, "About", true},
        {"escape in the editor", {zelto::InputKey::Escape}, true, "About", false},
        {"return and escape together", {zelto::InputKey::Return, zelto::InputKey::Escape}, false, "Next", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zelto::Application::Of(engine).SetEditorMode(c.editor);
        Open("\"ImageTargets\"");
        // The engine lives through the whole loop and its quit counter keeps growing, so each case
        // compares the counter with its value before the keys.
        const int quits = zelto::Application::Of(engine).quitCalls();
        for (zelto::InputKey key : c.keys) input().KeyUp(key);
        Frames(1);
        EXPECT_EQ(zelto::Application::Of(engine).quitCalls() - quits, c.quit ? 1 : 0);
        Frames(1);  // the load asked for in the frame before
        EXPECT_EQ(engine.activeScene().name(), c.scene);
    }
}

}  // namespace
