/*
 * Checks two scene components through scenes whose JSON is put together for each case: one leaves
 * the scene on the back key, the other sets the screen's orientation as it is created. On the back
 * key the listeners run first, still in the old scene, and the change of scene follows in the next
 * frame. Installing a build has to come before the load, since scenes are looked up in it by name.
 */
#include "framework/NavigationHandler.h"

#include <gtest/gtest.h>

#include "framework/ExperienceTestScenes.h"
#include "framework/SceneOrientation.h"
#include "support/AppTest.h"
#include "zelto/Screen.h"

namespace {

// The name goes into the JSON as it is, without escaping, so it must hold no quotes or
// backslashes. An empty one gives an empty string field, not a missing one.
std::string ExperienceScene(const std::string& back) {
    return R"({"objects": [{"name": "Navigation", "components": [
               {"type": "NavigationHandler", "fields": {"BackButtonNavigation": ")" +
           back + R"("}}]}]})";
}

class NavigationHandlerTest : public testsupport::AppTest {
protected:
    NavigationHandlerTest() : build(dataDir / "scenes") { build.AddEmpty("Menu"); }
    testsupport::TestBuild build;
};

TEST_F(NavigationHandlerTest, BackKeyRunsListenersThenNavigates) {
    struct Case {
        const char* back;
        const char* expectedScene;
        size_t errors;
    };
    const Case cases[] = {
        {"Menu", "Menu", 0},           // the usual back to the menu
        {"3-Here", "3-Here", 0},       // names the scene it is in: nothing is reloaded
        {"", "3-Here", 0},             // empty: ignored
        {"3-Missing", "3-Here", 1},    // not in the build: the engine says so, the scene stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        // Each case needs a "3-Here" with another target, so it gets a build of its own. That
        // build does not share the fixture's scenes, hence the second "Menu".
        testsupport::TestBuild local(dataDir / "case");
        local.AddEmpty("Menu").Add("3-Here", ExperienceScene(c.back));
        local.Install(scenes());
        ASSERT_TRUE(LoadScene("3-Here"));
        auto* handler = engine.FindFirst<NavigationHandler>();
        ASSERT_NE(handler, nullptr);
        // A reload would give a scene of the same name, so the address is kept to tell the old
        // scene from a new one.
        const zelto::Scene* before = &engine.activeScene();
        std::vector<std::string> order;
        // The scene's name is read when the listener runs, so the entry also proves that the
        // navigation had not happened yet.
        handler->OnBackButtonPressed.AddListener([&] { order.push_back("listener in " + engine.activeScene().name()); });
        // Drops what the load wrote, so that the errors counted below come from the key press.
        log->Clear();
        Key(zelto::InputKey::Escape);
        Frames(1);  // a load asked for inside a frame happens in the next one
        EXPECT_EQ(order, std::vector<std::string>{"listener in 3-Here"});
        EXPECT_EQ(engine.activeScene().name(), c.expectedScene);
        if (std::string(c.expectedScene) == "3-Here") {
            EXPECT_EQ(&engine.activeScene(), before) << "reloaded";
        }
        EXPECT_EQ(log->Count(zelto::LogLevel::Error), c.errors);
    }
}

TEST_F(NavigationHandlerTest, OtherKeysDoNothing) {
    // The target is a scene that exists, so staying in "3-Here" can only mean that the keys were
    // ignored.
    build.Add("3-Here", ExperienceScene("Menu"));
    build.Install(scenes());
    ASSERT_TRUE(LoadScene("3-Here"));
    Key(zelto::InputKey::Return);
    Key(zelto::InputKey::Space);
    Frames(1);
    EXPECT_EQ(engine.activeScene().name(), "3-Here");
}

TEST_F(NavigationHandlerTest, SceneOrientationSetsTheScreenWhenCreated) {
    struct Case {
        const char* value;
        zelto::ScreenOrientation orientation;
        bool autoRotation;
    };
    // The order matters, as all cases share one screen. The third row keeps the landscape
    // orientation set by the second, and the fourth keeps the free rotation turned on by the
    // third.
    const Case cases[] = {
        {"\"PORTRAIT\"", zelto::ScreenOrientation::Portrait, false},
        {"\"LANDSCAPE\"", zelto::ScreenOrientation::LandscapeLeft, false},
        {"\"AUTOROTATION\"", zelto::ScreenOrientation::LandscapeLeft, true},  // keeps where it is, turns freely
        {"7", zelto::ScreenOrientation::LandscapeLeft, true},                 // undeclared: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        testsupport::TestBuild local(dataDir / "case");
        // The value is spliced in raw. The names bring their own quotes and become strings, while
        // 7 stays a number.
        local.Add("Oriented", std::string(R"({"objects": [{"name": "O", "components": [
                    {"type": "SceneOrientation", "fields": {"sceneOrientation": )") +
                                  c.value + "}}]}]}");
        local.Install(scenes());
        ASSERT_TRUE(LoadScene("Oriented"));
        EXPECT_EQ(zelto::Screen::Of(engine).orientation(), c.orientation);
        EXPECT_EQ(zelto::Screen::Of(engine).autoRotation(), c.autoRotation);
    }
}

}  // namespace
