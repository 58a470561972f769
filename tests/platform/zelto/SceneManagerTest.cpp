/*
 * Loads scenes through the manager and checks which component steps run, in what order and in
 * which frame. Probe components append "label:step" texts to a vector owned by the fixture and
 * reached through a global pointer, because the scene loader creates the probes and the test
 * cannot hand them a recorder. A typical test loads a scene, steps frames, then drains the vector
 * with Take(), so each comparison covers only what ran since the previous drain. The later tests
 * check background progress, survival across loads and the reading of build lists.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/AppTest.h"
#include "zelto/SceneManager.h"
#include "zelto/TypeRegistry.h"

using namespace zelto;

namespace scenetest {

// Points at the running fixture's vector, or is null when no fixture exists; probes must cope with
// both.
std::vector<std::string>* gSteps = nullptr;

// Records its steps as "label:step"; loads a scene from its update when asked.
class SceneProbe : public SwitchableComponent {
public:
    std::string label;
    // A one-shot request: the next update empties it before loading, so the probe does not ask
    // again in later frames.
    std::string loadFromUpdate;

    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override {
        Note("update");
        // The exchange clears the member before LoadScene runs, so the request is already spent
        // whatever the call does to this scene.
        if (!loadFromUpdate.empty()) SceneManager::Of(engine()).LoadScene(std::exchange(loadFromUpdate, {}));
    }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }

private:
    void Note(const char* step) {
        // The null check covers probes destroyed with the engine after the fixture's own
        // destructor has cleared the pointer.
        if (gSteps) gSteps->push_back(label + ":" + step);
    }
};

}  // namespace scenetest

using scenetest::SceneProbe;

// Only label is registered as a field, so scene data can set it; loadFromUpdate is set by test
// code. The "SceneProbe.label" text in the load errors below refers to this field.
ZELTO_COMPONENT(SceneProbe, "SceneProbe") { t.Field("label", &SceneProbe::label); }

namespace {

using V = std::vector<std::string>;

std::string DataFile(const std::string& name) {
    return std::string(KORVAMO_SOURCE_DIR) + "/tests/data/scenes/" + name;
}

class SceneManagerTest : public testsupport::AppTest {
protected:
    SceneManagerTest() {
        scenetest::gSteps = &steps;
        // The order gives the build indices: First 0, Second 1, Broken 2, Syntax 3. Tests rely on
        // 1 meaning Second and on 4 being the first index out of range.
        scenes().SetBuildList({{"First", DataFile("First.json")},
                               {"Second", DataFile("Second.json")},
                               {"Broken", DataFile("Broken.json")},
                               {"Syntax", DataFile("Syntax.json")}});
    }
    // The steps vector dies before the base class and its engine do, so the pointer must be
    // cleared here or a late disable or destroy would write into a dead vector.
    ~SceneManagerTest() override { scenetest::gSteps = nullptr; }
    V Take() { return std::exchange(steps, {}); }

    // Loads "First" and runs its first frame.
    SceneProbe* StartFirst() {
        EXPECT_TRUE(LoadScene("First"));
        Frames(1);
        // Throws away create, enable, start and the first update, so callers see only the steps
        // caused by what they do next.
        Take();
        return engine.FindFirst<SceneProbe>();
    }

    V steps;
};

TEST_F(SceneManagerTest, LoadBetweenFramesReplacesTheSceneAtOnce) {
    // Outside a frame the load completes inside the call: create and enable have run when it
    // returns, while start waits for the next frame.
    scenes().LoadScene("First");
    EXPECT_EQ(Take(), (V{"first:create", "first:enable"}));
    EXPECT_EQ(scenes().ActiveScene().name(), "First");
    EXPECT_EQ(scenes().ActiveScene().buildIndex(), 0);
    EXPECT_EQ(scenes().ActiveScene().path(), DataFile("First.json"));
    Frames(1);
    EXPECT_EQ(Take(), (V{"first:start", "first:update"}));

    // The overload taking an index selects Second. The old scene is disabled and destroyed before
    // anything new is created, and each new object is enabled before the next one is created.
    scenes().LoadScene(1);
    EXPECT_EQ(Take(), (V{"first:disable", "first:destroy", "second:create", "second:enable", "start:create",
                         "start:enable"}));
    EXPECT_EQ(scenes().ActiveScene().name(), "Second");
    EXPECT_EQ(scenes().ActiveScene().buildIndex(), 1);
    EXPECT_NE(scenes().ActiveScene().Find("Menu/Start"), nullptr);
    EXPECT_EQ(scenes().buildSceneCount(), 4);
    EXPECT_EQ(scenes().ScenePathAt(1), DataFile("Second.json"));
    // An index past the end gives an empty path instead of an error.
    EXPECT_EQ(scenes().ScenePathAt(9), "");
}

TEST_F(SceneManagerTest, LoadRequestedInAFrameHappensInTheNextFramesSceneLoadPhase) {
    SceneProbe* probe = StartFirst();
    probe->loadFromUpdate = "Second";
    Frames(1);
    // The load phase of this frame was over when the update made its request, so no disable or
    // destroy shows up yet.
    EXPECT_EQ(Take(), (V{"first:update"}));
    EXPECT_EQ(scenes().ActiveScene().name(), "First") << "the requesting frame finishes in its own scene";
    Frames(1);
    // Creation alternates per object, but starting does not: all starts come before the first
    // update, so an object can rely on its neighbours having started.
    EXPECT_EQ(Take(), (V{"first:disable", "first:destroy", "second:create", "second:enable", "start:create",
                         "start:enable", "second:start", "start:start", "second:update", "start:update"}))
        << "the new objects start before their first update, in the frame of the load";
}

TEST_F(SceneManagerTest, NameOrIndexTheBuildLacksLogsAnErrorAndTheSceneStays) {
    StartFirst();
    struct Case {
        std::string name;
        int index;
        const char* message;
    };
    // An empty name makes the loop use the index overload. With four entries the valid indices are
    // 0 to 3, so 4 and -1 test both edges.
    for (const Case& c : {Case{"Nowhere", -1, "Scene 'Nowhere' couldn't be loaded because it is not in the build list."},
                          Case{"", 4, "Cannot load scene: build index 4 is out of range; the build list has 4 scenes."},
                          Case{"", -1, "Cannot load scene: build index -1 is out of range"}}) {
        SCOPED_TRACE(c.message);
        // Without this, an error logged by an earlier case could satisfy the check of a later one.
        log->Clear();
        if (!c.name.empty())
            scenes().LoadScene(c.name);
        else
            scenes().LoadScene(c.index);
        Frames(1);
        EXPECT_TRUE(Logged(LogLevel::Error, c.message)) << testing::PrintToString(log->Texts());
        EXPECT_EQ(scenes().ActiveScene().name(), "First");
        // A lone update shows that the old scene was neither torn down nor created again.
        EXPECT_EQ(Take(), (V{"first:update"}));
    }
}

TEST_F(SceneManagerTest, SceneThatFailsToLoadLeavesTheRunningSceneAsItWas) {
    SceneProbe* probe = StartFirst();
    struct Case {
        const char* scene;
        std::vector<std::string> parts;
    };
    // The expected parts locate the fault: the scene and file, then the object path and field for
    // a wrong value, or line and column (3:1) for text that does not parse.
    for (const Case& c : {Case{"Broken", {"Failed to load scene 'Broken': ", "Broken.json: Menu/Start: SceneProbe.label: expected a string"}},
                          Case{"Syntax", {"Syntax.json:3:1: syntax error"}}}) {
        SCOPED_TRACE(c.scene);
        log->Clear();
        probe->loadFromUpdate = c.scene;
        // The first frame's update makes the request and the second frame tries the load, hence
        // two updates from the old probe.
        Frames(2);
        const auto errors = log->Texts(LogLevel::Error);
        // Must stop the test on a mismatch, since errors[0] is read below.
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(log->Texts());
        for (const auto& part : c.parts) EXPECT_NE(errors[0].find(part), std::string::npos) << errors[0];
        EXPECT_EQ(Take(), (V{"first:update", "first:update"})) << "nothing of the bad scene ran, the old one goes on";
        // The same address shows the old object was kept, not rebuilt from its scene file.
        EXPECT_EQ(engine.FindFirst<SceneProbe>(), probe);
        EXPECT_EQ(scenes().lastError(), errors[0]);
    }
}

TEST_F(SceneManagerTest, BackgroundLoadStallsAtNinetyPercentUntilActivationIsAllowed) {
    StartFirst();
    auto op = scenes().LoadSceneInBackground("Second");
    ASSERT_NE(op, nullptr);
    // Set before the first frame, because otherwise the scene would activate as soon as loading
    // reaches 0.9.
    op->activateWhenReady = false;
    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        progress.push_back(op->progress());
    }
    // At the default priority each frame adds 0.45, so two frames reach 0.9 and the value holds
    // there. The vectors compare exactly, without a float tolerance.
    EXPECT_EQ(progress, (std::vector<float>{0.45f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}));
    EXPECT_FALSE(op->isFinished());
    EXPECT_EQ(scenes().ActiveScene().name(), "First");
    EXPECT_EQ(Take(), V(6, "first:update")) << "the loaded objects wait without any step";

    op->activateWhenReady = true;
    // One frame is enough: it swaps the scenes and also starts and updates the new objects.
    Frames(1);
    EXPECT_TRUE(op->isFinished());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(scenes().ActiveScene().name(), "Second");
    EXPECT_EQ(Take(), (V{"first:disable", "first:destroy", "second:create", "second:enable", "start:create",
                         "start:enable", "second:start", "start:start", "second:update", "start:update"}));
}

TEST_F(SceneManagerTest, LowBackgroundPriorityTakesMoreFramesAndAllowedActivationFinishesAtNinetyPercent) {
    StartFirst();
    Application::Of(engine).SetSceneLoadPriority(LoadPriority::Low);
    auto op = scenes().LoadSceneInBackground(1);
    std::vector<float> progress;
    // The size limit ends the loop if the operation never finishes, so a failure shows as a wrong
    // list and not as a hang.
    while (!op->isFinished() && progress.size() < 10) {
        Frames(1);
        progress.push_back(op->progress());
    }
    // Low priority halves the step to 0.225. The fourth step reaches 0.9, and as activation is
    // allowed the same frame goes on to 1.0, so 0.9 itself is never seen.
    EXPECT_EQ(progress, (std::vector<float>{0.225f, 0.45f, 0.675f, 1.0f}));
    EXPECT_EQ(scenes().ActiveScene().name(), "Second");
}

TEST_F(SceneManagerTest, BackgroundLoadOfAnUnknownOrBrokenSceneLeavesTheSceneRunning) {
    StartFirst();
    // A scene outside the build list is refused at once with null, while a listed scene with bad
    // content yields an operation that fails later.
    EXPECT_EQ(scenes().LoadSceneInBackground("Nowhere"), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Error, "Scene 'Nowhere' couldn't be loaded because it is not in the build list."));
    EXPECT_EQ(scenes().LoadSceneInBackground(17), nullptr);

    auto op = scenes().LoadSceneInBackground("Broken");
    Frames(3);
    // A failed load also counts as finished, so code waiting on isFinished() must look at error()
    // to tell the two apart.
    EXPECT_TRUE(op->isFinished());
    EXPECT_NE(op->error().find("SceneProbe.label"), std::string::npos) << op->error();
    EXPECT_EQ(scenes().ActiveScene().name(), "First");
    EXPECT_EQ(Take(), V(3, "first:update"));
}

TEST_F(SceneManagerTest, ObjectsKeptAcrossLoadsSurvive) {
    StartFirst();
    auto* kept = engine.CreateSceneObject("Kept");
    engine.KeepAcrossLoads(kept);
    // The reference tests true only while the object lives, so it can be checked after the load
    // without touching a possibly dead pointer.
    Ref<SceneObject> ref(kept);
    LoadScene("Second");
    EXPECT_TRUE(ref);
}

TEST_F(SceneManagerTest, BuildListFileIsCheckedAndCannotLeaveTheAssetsFolder) {
    const auto file = dataDir / "build.json";
    std::filesystem::create_directories(dataDir);
    struct Case {
        const char* text;
        const char* message;  // empty: the list is read
    };
    for (const Case& c :
         {Case{R"({"scenes": [{"name": "A", "file": "scenes/A.json"}, {"name": "B", "file": "scenes/B.json"}]})", ""},
          Case{R"({"scenes": [{"name": "A", "file": "../secret.json"}]})", "scene 0: file '../secret.json' must be a path inside the assets folder"},
          Case{R"({"scenes": [{"name": "A", "file": "/etc/passwd"}]})", "must be a path inside the assets folder"},
          Case{R"({"scenes": [{"name": "A", "file": "a.json"}, {"name": "A", "file": "b.json"}]})", "scene 1: the name 'A' is listed twice"},
          Case{R"({"scenes": [{"file": "a.json"}]})", "scene 0: needs a \"name\" and a \"file\""},
          Case{R"({"list": []})", "expected {\"scenes\""}}) {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of the statement, so the text is complete on disk
        // before it is read; opening it also drops the previous case's text.
        std::ofstream(file) << c.text;
        std::string message;
        try {
            scenes().LoadBuildList(file);
        } catch (const LoadError& e) {
            // The message stays empty when nothing is thrown, which is how the accepted case is
            // told from the refused ones.
            message = e.what();
        }
        if (*c.message == 0) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(scenes().BuildIndexByName("B"), 1);
            // The path is kept as written in the file, relative and not joined to a folder.
            EXPECT_EQ(scenes().ScenePathAt(0), "scenes/A.json");
        } else {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test.
            EXPECT_EQ(message.rfind(file.string(), 0), 0u) << "the message names the file: " << message;
        }
    }
}

TEST_F(SceneManagerTest, ShippedBuildListLoadsEveryScene) {
    ServiceOptions options;
    Engine fresh;
    InstallServices(fresh, options);
    SceneManager& shipped = *fresh.Get<SceneManager>();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GT(shipped.buildSceneCount(), 0);
    for (int i = 0; i < shipped.buildSceneCount(); ++i) {
        SCOPED_TRACE(shipped.buildList()[i].name);
        shipped.LoadScene(i);
        EXPECT_EQ(fresh.activeScene().buildIndex(), i);
        // Checked after each load, so an error is reported against the scene named in the trace.
        EXPECT_EQ(shipped.lastError(), "");
    }
}

}  // namespace
