/*
 * Drives the samples' main menu through its public calls and key presses, and checks the about
 * screen, the bar colours, the quit and the scene that gets loaded. The fixture installs small
 * text scenes as a build, and Open loads one and finds its menu. A choice passes through state
 * kept outside the menu, LoadingScreen::SceneToLoad, which the loading scene reads later to open
 * the experience. Which canvas is in front is decided by stackOrder alone, and the text table
 * depends on when the AR engine reports its start.
 */
#include "framework/AppStatics.h"
#include "framework/SamplesMainMenu.h"

#include <gtest/gtest.h>

#include "framework/ExperienceTestScenes.h"
#include "framework/LoadingScreen.h"
#include "framework/SafeAreaManager.h"
#include "support/AppTest.h"
#include "trekora/ArEngine.h"
#include "zelto/ui/Image.h"

namespace {

// The optional part starts with a comma because it is appended after the last object of the list.
// Without it the scene has no SafeAreaManager and no bars.
std::string MenuScene(bool withSafeArea) {
    std::string safeArea = R"(,
  {"name": "SafeArea", "layer": 5, "transform": {"type": "RectTransform"},
   "components": [{"type": "Canvas", "fields": {"stackOrder": 10}},
                  {"type": "SafeAreaManager", "fields": {"topArea": "top", "bottomArea": "bottom"}}],
   "children": [
     {"name": "Top", "id": "top", "layer": 5, "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]},
     {"name": "Bottom", "id": "bottom", "layer": 5, "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]}
   ]})";
    // The about canvas starts at 2, under the menu's 3. The orders expected later, 4 in front and
    // 2 behind, are counted from that 3.
    return std::string(R"({"objects": [
  {"name": "Menu", "components": [{"type": "SamplesMainMenu", "fields": {
     "menuCanvas": "menuCanvas", "aboutCanvas": "aboutCanvas", "aboutTitle": "title", "aboutDescription": "description"}}]},
  {"name": "MenuCanvas", "id": "menuCanvas", "layer": 5, "transform": {"type": "RectTransform"},
   "components": [{"type": "Canvas", "fields": {"stackOrder": 3}}]},
  {"name": "AboutCanvas", "id": "aboutCanvas", "layer": 5, "transform": {"type": "RectTransform"},
   "components": [{"type": "Canvas", "fields": {"stackOrder": 2}}],
   "children": [
     {"name": "Title", "id": "title", "layer": 5, "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]},
     {"name": "Description", "id": "description", "layer": 5, "transform": {"type": "RectTransform"},
      "components": [{"type": "RichText"}]}
   ]})") +
           (withSafeArea ? safeArea : "") + "\n]}";
}

constexpr const char* LOADING_SCENE = R"({"objects": [{"name": "Loading", "components": [{"type": "LoadingScreen"}]}]})";

// Clears AppStatics before and after each test, so that no test begins with state left there.
class SamplesMainMenuTest : public testsupport::AppTest {
protected:
    SamplesMainMenuTest() : build(dataDir / "scenes") {
        AppStatics::Of(engine).Reset();
        // There is no 3-Codetag scene here: that key may be chosen and shown, but a test must not
        // start it.
        build.Add("Menu", MenuScene(true))
            .Add("BareMenu", MenuScene(false))
            .Add("2-Loading", LOADING_SCENE)
            .AddEmpty("3-ImageTargets")
            .AddEmpty("3-MidAir");
        build.Install(scenes());
    }
    ~SamplesMainMenuTest() override { AppStatics::Of(engine).Reset(); }

    // Every load replaces the scene and its menu, so loops call this in each round to get a live
    // pointer. The scene must contain a SamplesMainMenu. EXPECT is used because ASSERT cannot
    // return from a function with a result.
    SamplesMainMenu& Open(const std::string& scene = "Menu") {
        EXPECT_TRUE(LoadScene(scene));
        Frames(1);  // the start step
        menu = engine.FindFirst<SamplesMainMenu>();
        return *menu;
    }
    int aboutOrder() const { return menu->aboutCanvas->stackOrder; }
    // Null in BareMenu.
    SafeAreaManager* safeArea() { return engine.FindFirst<SafeAreaManager>(); }
    // For scenes with the SafeArea object only, as the result of Find is dereferenced.
    zelto::Image* bar(const char* name) {
        return engine.activeScene().Find(std::string("SafeArea/") + name)->FindComponent<zelto::Image>();
    }
    // Lets a load asked for inside a frame happen.
    void SettleLoads(int frames = 12) {
        // Starting an experience takes two loads in a row, first the loading scene and then the
        // chosen one; the default leaves frames for both.
        for (int i = 0; i < frames; ++i) Frames(1);
    }

    testsupport::TestBuild build;
    SamplesMainMenu* menu = nullptr;
    const zelto::Color grey = SamplesMainMenu::lightGrey();
};

TEST_F(SamplesMainMenuTest, StartsWithTheMenuInFrontAndTheBarsGreyAndWhite) {
    Open();
    // 220 / 255 = 0.8627451. The other tests compare with the class's own grey, so the number
    // itself is pinned here.
    EXPECT_NEAR(grey.r, 0.8627451f, 1e-6f);
    EXPECT_EQ(grey.a, 1.0f);
    EXPECT_FALSE(menu->IsAboutScreenVisible());
    EXPECT_EQ(safeArea()->topAreaColor, grey);
    EXPECT_EQ(safeArea()->bottomAreaColor, (zelto::Color{1, 1, 1, 1}));
    EXPECT_TRUE(bar("Top")->enabled());
    EXPECT_TRUE(bar("Bottom")->enabled());
}

TEST_F(SamplesMainMenuTest, ChoosingAnExperienceFillsAndShowsTheAboutScreen) {
    struct Case {
        const char* key;
        const char* title;
    };
    // The last key has no entry in the table. It is still accepted: the scene name is stored and
    // the about screen opens, with the fallback text in both fields.
    for (const Case& c : {Case{"ImageTargets", "Image Targets (from database)"}, Case{"MidAir", "Mid-Air"},
                          Case{"Codetag", "Key not found."}}) {
        SCOPED_TRACE(c.key);
        Open();
        menu->OnMenuItemSelected(c.key);
        EXPECT_EQ(LoadingScreen::SceneToLoad(engine), std::string("3-") + c.key);
        EXPECT_EQ(menu->aboutTitle->text, c.title);
        // Taken from the same table the menu uses, so this checks that the text arrives on screen,
        // not its wording.
        const std::string expected = menu->aboutScreenInfo()->GetDescription(c.key);
        EXPECT_EQ(menu->aboutDescription->text, expected);
        if (std::string(c.title) == "Key not found.") {
            EXPECT_EQ(expected, "Key not found.");
        }
        EXPECT_TRUE(menu->IsAboutScreenVisible());
        EXPECT_EQ(aboutOrder(), 4);  // the menu's 3, plus one
        EXPECT_EQ(safeArea()->topAreaColor, grey);
        EXPECT_EQ(safeArea()->bottomAreaColor, (zelto::Color{0, 0, 0, 0}));
        EXPECT_TRUE(bar("Top")->enabled());
        EXPECT_FALSE(bar("Bottom")->enabled());
    }
}

TEST_F(SamplesMainMenuTest, AnEmptyKeyChangesNothing) {
    Open();
    menu->OnMenuItemSelected("MidAir");
    // Goes back first, so that the last check can tell whether the empty key opened the about
    // screen.
    menu->OnBackButton();
    const std::string title = menu->aboutTitle->text;
    menu->OnMenuItemSelected("");
    EXPECT_EQ(LoadingScreen::SceneToLoad(engine), "3-MidAir");
    EXPECT_EQ(menu->aboutTitle->text, title);
    EXPECT_FALSE(menu->IsAboutScreenVisible());
}

TEST_F(SamplesMainMenuTest, EscapeHidesTheAboutScreenFirstAndQuitsOnTheNextPress) {
    // The editor round comes first, so its check of quitRequested() is made before a quit has been
    // asked for.
    for (bool editor : {true, false}) {
        SCOPED_TRACE(editor ? "in the editor" : "on a device");
        zelto::Application::Of(engine).SetEditorMode(editor);
        Open();
        menu->OnMenuItemSelected("ImageTargets");
        // The counter runs on across rounds, so only the difference is compared.
        const int quits = zelto::Application::Of(engine).quitCalls();
        Key(zelto::InputKey::Escape);
        EXPECT_FALSE(menu->IsAboutScreenVisible());
        EXPECT_EQ(aboutOrder(), 2);  // the menu's 3, less one
        EXPECT_EQ(safeArea()->bottomAreaColor, (zelto::Color{1, 1, 1, 1}));
        EXPECT_TRUE(bar("Bottom")->enabled());
        EXPECT_EQ(zelto::Application::Of(engine).quitCalls(), quits);
        Key(zelto::InputKey::Escape);
        EXPECT_EQ(zelto::Application::Of(engine).quitCalls() - quits, editor ? 0 : 1);
        EXPECT_EQ(engine.quitRequested(), !editor);
        EXPECT_EQ(engine.exitCode(), 0);
        EXPECT_EQ(engine.activeScene().name(), "Menu");
    }
}

TEST_F(SamplesMainMenuTest, ConfirmStartsOnlyWhileTheAboutScreenIsInFront) {
    struct Case {
        zelto::InputKey key;
        bool aboutShown;
        const char* scene;
    };
    // Space is the control case: with the about screen in front, a key that is not a confirm key
    // must leave the menu open.
    const Case cases[] = {
        {zelto::InputKey::Return, true, "2-Loading"},
        {zelto::InputKey::GamePadButton0, true, "2-Loading"},
        {zelto::InputKey::Return, false, "Menu"},
        {zelto::InputKey::GamePadButton0, false, "Menu"},
        {zelto::InputKey::Space, true, "Menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(zelto::KeyName(c.key)) + (c.aboutShown ? " with about" : " with menu"));
        Open();
        menu->OnMenuItemSelected("ImageTargets");
        // The choice stays stored after going back, so what blocks the start is the hidden about
        // screen and not a lack of a scene to load.
        if (!c.aboutShown) menu->OnBackButton();
        Key(c.key);
        // One more frame lets the load happen. Stepping on further would let the loading screen
        // move to the experience, and 2-Loading would no longer be the active scene.
        Frames(1);
        EXPECT_EQ(engine.activeScene().name(), c.scene);
    }
}

TEST_F(SamplesMainMenuTest, OnlyTheLastChoiceIsLoaded) {
    Open();
    menu->OnMenuItemSelected("ImageTargets");
    menu->OnBackButton();
    menu->OnMenuItemSelected("MidAir");
    // Both choices wrote the same stored name, so the start finds 3-MidAir.
    menu->OnStartAR();
    SettleLoads();
    EXPECT_EQ(engine.activeScene().name(), "3-MidAir");
    EXPECT_EQ(LoadingScreen::SceneToLoad(engine), "3-MidAir");
}

TEST_F(SamplesMainMenuTest, WorksWithoutASafeAreaManager) {
    Open("BareMenu");
    menu->OnMenuItemSelected("ImageTargets");
    EXPECT_TRUE(menu->IsAboutScreenVisible());
    Key(zelto::InputKey::Escape);
    EXPECT_FALSE(menu->IsAboutScreenVisible());
    EXPECT_EQ(log->Count(zelto::LogLevel::Error), 0u);
}

TEST_F(SamplesMainMenuTest, TableFollowsTheEngineReport) {
    // The three blocks share this engine and build on each other: the first starts it, the second
    // needs it started, and the third stops it to get another report.
    auto& ar = trekora::ArEngine::Of(engine);
    {
        SCOPED_TRACE("not reported yet: built at once on a choice, rebuilt with the live facts on the report");
        Open();
        EXPECT_EQ(menu->aboutScreenInfo(), nullptr);
        menu->OnMenuItemSelected("ImageTargets");
        ASSERT_NE(menu->aboutScreenInfo(), nullptr);
        EXPECT_NE(menu->aboutDescription->text.find("\n• Fusion Provider: UNKNOWN\n"), std::string::npos);
        // Kept as an address to compare with; it must not be dereferenced once the table has been
        // rebuilt.
        const AboutScreenInfo* early = menu->aboutScreenInfo();
        ar.Initialize();
        EXPECT_NE(menu->aboutScreenInfo(), early);
        // No frame has passed: the report reaches the menu inside Initialize(), which rebuilds the
        // table and fills in the current choice again.
        EXPECT_NE(menu->aboutDescription->text.find("\n• Fusion Provider: TREKORA FUSION\n"), std::string::npos);
        EXPECT_EQ(menu->aboutTitle->text, "Image Targets (from database)");
    }
    {
        SCOPED_TRACE("reported before the menu: built at start, once");
        Open();
        const AboutScreenInfo* atStart = menu->aboutScreenInfo();
        ASSERT_NE(atStart, nullptr);
        menu->OnMenuItemSelected("MidAir");
        // The same address shows that a choice does not rebuild a table that exists.
        EXPECT_EQ(menu->aboutScreenInfo(), atStart);
    }
    {
        SCOPED_TRACE("a failed start reports too, and the code is not looked at");
        ar.Deinitialize();
        Open("BareMenu");
        EXPECT_EQ(menu->aboutScreenInfo(), nullptr);
        // The configuration has to be in place before Initialize(), where code 2 ends in
        // MISSING_PERMISSION.
        engine.CreateSceneObject("Config")->Attach<trekora::ArConfiguration>()->InitErrorCode = 2;
        ar.Initialize();
        EXPECT_EQ(ar.initError(), trekora::InitError::MISSING_PERMISSION);
        // The table is built on the report even though the start failed and no experience has been
        // chosen.
        EXPECT_NE(menu->aboutScreenInfo(), nullptr);
    }
}

TEST_F(SamplesMainMenuTest, UnsubscribesWhenDestroyed) {
    auto& ar = trekora::ArEngine::Of(engine);
    // Counted relative to this, so other subscribers do not matter.
    const size_t before = ar.OnInitialized.size();
    Open();
    EXPECT_EQ(ar.OnInitialized.size(), before + 1);
    ASSERT_TRUE(LoadScene("3-ImageTargets"));
    // A handler left behind would be called for a menu that no longer exists at the next report.
    EXPECT_EQ(ar.OnInitialized.size(), before);
}

}  // namespace
