// Engines share nothing: each has its own object table, so references of one
// never resolve in another, handles of every kind follow one rule, and two
// engines run two scenes side by side.

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/AppStatics.h"
#include "framework/StatusMessage.h"
#include "trekora/ArCameraBehaviour.h"
#include "zelto/Application.h"
#include "zelto/AssetStore.h"
#include "zelto/SceneLoader.h"
#include "zelto/SceneManager.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/EventSystem.h"
#include "zelto/Engine.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"

using namespace zelto;

namespace {

// Counts its updates, which tells how many frames its own engine has stepped.
struct Marker : SwitchableComponent {
    int updates = 0;
    void OnUpdate() override { ++updates; }
};

TEST(EngineContextTest, ReferencesResolveOnlyInTheirOwnEnginesTable) {
    Engine a, b;
    SceneObject* inA = a.CreateSceneObject("A");
    SceneObject* inB = b.CreateSceneObject("B");
    // This has to hold for the rest to prove anything: with different handles, a lookup in the
    // wrong table would find nothing anyway.
    ASSERT_EQ(inA->handle(), inB->handle()) << "both engines hand out the same first slot";
    Ref<SceneObject> refA(inA), refB(inB);
    EXPECT_EQ(refA.get(), inA);
    EXPECT_EQ(refB.get(), inB);
    EXPECT_EQ(a.objectTable().Get(inB->handle()), inA) << "a handle alone says nothing about its engine";

    // Both references hold the same handle, so only the table each one keeps can make the first go
    // empty and the second stay.
    a.DestroyNow(inA);
    EXPECT_EQ(refA.get(), nullptr);
    EXPECT_EQ(refB.get(), inB) << "destroying in one engine leaves the other's object alone";
    EXPECT_EQ(b.objectTable().LiveCount(), 2u) << "the object and its transform";
}

// A handle carries no type, so FromHandle has to compare the type of the object it finds. A
// mismatch gives an empty reference and not a pointer cast to the wrong class.
TEST(EngineContextTest, ARebuiltReferenceChecksTheTypeItResolvesTo) {
    Engine engine;
    SceneObject* object = engine.CreateSceneObject("Object");
    auto* marker = object->Attach<Marker>();
    ObjectTable* table = &engine.objectTable();

    EXPECT_EQ(Ref<SceneObject>::FromHandle(table, object->handle()).get(), object);
    EXPECT_EQ(Ref<Marker>::FromHandle(table, marker->handle()).get(), marker);
    EXPECT_EQ(Ref<Component>::FromHandle(table, marker->handle()).get(), marker) << "a base type is fine";
    EXPECT_FALSE(Ref<Marker>::FromHandle(table, object->handle())) << "a scene object is not a Marker";
    EXPECT_FALSE(Ref<Transform>::FromHandle(table, marker->handle())) << "a Marker is not a Transform";
    EXPECT_FALSE(Ref<Marker>::FromHandle(nullptr, marker->handle())) << "no table, no object";

    // Rebuilt while the object is alive, so the check after the destroy shows that a rebuilt
    // reference also notices the end of its target.
    Ref<Marker> rebuilt = Ref<Marker>::FromHandle(table, marker->handle());
    engine.DestroyNow(object);
    EXPECT_FALSE(rebuilt);
}

// Index 0 is reserved to mean none, and the generation is not looked at in that case.
TEST(EngineContextTest, EveryHandleKindIsNoneWhenDefaultMade) {
    EXPECT_FALSE(Handle{});
    EXPECT_FALSE(RoutineHandle{});
    EXPECT_FALSE((Handle{0, 7})) << "index 0 is none whatever its generation";
    EXPECT_FALSE((RoutineHandle{0, 7}));
    EXPECT_TRUE((Handle{1, 1}));
    EXPECT_TRUE((RoutineHandle{1, 1}));
}

// The engines get different numbers of steps, of different lengths, so a counter or object list
// shared between them would show in the totals.
TEST(EngineContextTest, TwoEnginesSteppedAlternatelyKeepTheirObjectsStepsAndStatics) {
    Engine a, b;
    auto* markerA = a.CreateSceneObject("Only in A")->Attach<Marker>();
    auto* markerB = b.CreateSceneObject("Only in B")->Attach<Marker>();
    // Makes the expected counts differ, 1 against 2, so that a search reaching both engines cannot
    // match either.
    b.CreateSceneObject("Also in B")->Attach<Marker>();
    AppStatics::Of(a).sceneToLoad = "3-A";
    AppStatics::Of(b).sceneToLoad = "3-B";

    for (int i = 0; i < 5; ++i) {
        a.Step(1.0f / 60);
        // Runs for i = 0, 2 and 4, which gives the second engine 3 steps against 5.
        if (i % 2 == 0) b.Step(1.0f / 30);
    }
    EXPECT_EQ(markerA->updates, 5);
    EXPECT_EQ(markerB->updates, 3);
    EXPECT_EQ(a.FindAll<Marker>().size(), 1u);
    EXPECT_EQ(b.FindAll<Marker>().size(), 2u);
    EXPECT_EQ(a.time().frameCount(), 5);
    EXPECT_EQ(b.time().frameCount(), 3);
    EXPECT_EQ(AppStatics::Of(a).sceneToLoad, "3-A");
    EXPECT_EQ(AppStatics::Of(b).sceneToLoad, "3-B");
    AppStatics::Of(a).Reset();
    EXPECT_EQ(AppStatics::Of(a).sceneToLoad, "");
    EXPECT_EQ(AppStatics::Of(b).sceneToLoad, "3-B") << "a reset is per engine";
}

}  // namespace

// Two engines with the app's services, each running a different shipped scene.
class TwoShippedScenesTest : public ::testing::Test {
protected:
    // Takes arguments, so it does not override the fixture hook of the same name and has to be
    // called by the test. Each engine gets its own data folder, which keeps saved files apart.
    static void SetUp(Engine& engine, const std::filesystem::path& dataFolder) {
        ServiceOptions options;
        options.appDataFolder = dataFolder;
        InstallServices(engine, options);
    }
};

TEST_F(TwoShippedScenesTest, RunWithoutSeeingEachOthersObjectsCanvasesEventSystemsAssetsOrStatics) {
    const auto base = std::filesystem::temp_directory_path() / "korvamo-two-engines";
    Engine menu, experience;
    SetUp(menu, base / "a");
    SetUp(experience, base / "b");
    // Both scenes are requested before any stepping, so they load and run side by side in the loop
    // below.
    SceneManager::Of(menu).LoadScene("MainMenu");
    SceneManager::Of(experience).LoadScene("3-ImageTargets");
    // Steps both engines in turn for 120 frames, two seconds of their time, before the asserts
    // require the scenes to be active.
    for (int i = 0; i < 120; ++i) {
        menu.Step(1.0f / 60);
        experience.Step(1.0f / 60);
    }
    ASSERT_EQ(menu.activeScene().name(), "MainMenu");
    ASSERT_EQ(experience.activeScene().name(), "3-ImageTargets");

    // An empty list passes this test, which is why both lists are also checked for being non-empty
    // below.
    auto owns = [](Engine& engine, const std::vector<Canvas*>& canvases) {
        for (Canvas* c : canvases)
            if (&c->engine() != &engine) return false;
        return true;
    };
    EXPECT_TRUE(owns(menu, Canvas::All(menu)));
    EXPECT_TRUE(owns(experience, Canvas::All(experience)));
    EXPECT_FALSE(Canvas::All(menu).empty());
    EXPECT_FALSE(Canvas::All(experience).empty());
    EXPECT_EQ(EventSystem::current(menu)->sceneObject().scene(), &menu.activeScene());
    EXPECT_EQ(EventSystem::current(experience)->sceneObject().scene(), &experience.activeScene());
    // The AR camera is a good probe because only one of the two scenes has it, so the search must
    // fail here and succeed in the other engine.
    EXPECT_EQ(menu.FindFirst<trekora::ArCameraBehaviour>(), nullptr) << "the experience's AR camera stays in its engine";
    EXPECT_NE(experience.FindFirst<trekora::ArCameraBehaviour>(), nullptr);

    // The same asset name is loaded through both stores, and two different pointers show that no
    // cache is shared.
    auto panelInMenu = AssetStore::Of(menu).Load<Template>("OptionsPanel");
    auto panelInExperience = AssetStore::Of(experience).Load<Template>("OptionsPanel");
    ASSERT_TRUE(panelInMenu && panelInExperience);
    EXPECT_NE(panelInMenu.get(), panelInExperience.get()) << "each engine caches its own assets";

    StatusMessage* line = StatusMessage::Instance(experience);
    ASSERT_NE(line, nullptr);
    line->Display("Only in the experience", false);
    EXPECT_EQ(&line->engine(), &experience);
    // Has to be checked before Instance is called for the menu below, since that call may give the
    // menu a status line.
    EXPECT_FALSE(AppStatics::Of(menu).statusMessage) << "the menu has no status line of its own yet";
    EXPECT_NE(StatusMessage::Instance(menu), line);
    std::error_code ec;
    // With an error code passed in, a failed clean-up does not throw and cannot fail the test.
    std::filesystem::remove_all(base, ec);
}
