#pragma once
// The scene manager: the build list (assets/build.json), loading scenes by
// name or build index, synchronously or in the background, and the active
// scene.
//
//   auto& scenes = zelto::SceneManager::Of(engine());
//   scenes.LoadScene("MainMenu");
//   auto op = scenes.LoadSceneInBackground("3-ImageTargets");
//   op->activateWhenReady = false;   // progress stops at 0.9
//
// When loads happen: a load requested while a frame runs is carried out in
// the next frame's scene-load phase (FramePhase::SceneLoad), so the
// requesting component finishes its step first; one requested between frames
// (start-up, tests) is carried out at once. A background load advances in
// every scene-load phase and activates in the scene-load phase of the first
// frame after activation is allowed. The new scene's objects are created and
// enabled then, and start in that same frame, before their first update.
//
// A name or index that the build lacks logs an error and the current scene
// stays; so does a scene file that fails to load (the message names the file,
// the object and the field).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zelto/Engine.h"
#include "zelto/Event.h"
#include "zelto/Scene.h"

namespace zelto {

class SceneDocument;

// The priority a background load runs at; lower priorities spread a load over more frames.
enum class LoadPriority { Low = 0, Reduced = 1, Normal = 2, High = 4 };

// A background scene load.
class BackgroundLoad {
public:
    // 0 to 1; stops at 0.9 while activation is not allowed.
    float progress() const { return mProgress; }
    bool isFinished() const { return mDone; }
    // False keeps the loaded scene waiting at 0.9.
    bool activateWhenReady = true;
    // Among queued loads the higher priority goes first.
    int priority = 0;

    // The scene being loaded.
    const std::string& sceneName() const { return mName; }
    // Set when the load failed (the current scene stayed); the operation is done then.
    const std::string& error() const { return mError; }

private:
    friend class SceneManager;
    std::string mName;
    std::string mPath;
    int mBuildIndex = -1;
    float mProgress = 0;
    bool mDone = false;
    std::string mError;
    int mStep = 0;
    int mSteps = 1;
    uint64_t mOrder = 0;
    std::shared_ptr<const SceneDocument> mDocument;
    std::unique_ptr<Scene> mStaged;  // built and held, waiting for activation
};

// A step of a scene load, for those who watch loads from outside (the run trace).
struct SceneStep {
    enum class What { Requested, Loaded, Activated };
    enum class How { Direct, Background, File };
    What what;
    How how;
    std::string_view name;
    int buildIndex;  // -1 for a file outside the build list
};
// "requested", "loaded", "activated"; "direct", "background", "file".
const char* ToString(SceneStep::What what);
const char* ToString(SceneStep::How how);

struct BuildEntry {
    std::string name;
    std::string file;  // relative to the assets folder, "scenes/MainMenu.json"
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // The current engine's scene manager, created on first use (with the build
    // list of the assets folder, if there is one).
    static SceneManager& Of(Engine& engine) { return Install(engine); }
    static SceneManager& Install(Engine& engine);

    // --- the build list ---
    // Reads a build list file; throws LoadError naming the file and the entry.
    void LoadBuildList(const std::filesystem::path& file);
    void SetBuildList(std::vector<BuildEntry> scenes);
    const std::vector<BuildEntry>& buildList() const { return mBuild; }
    // The build list file of the assets folder, and why it could not be
    // read (empty when it was, or when there is none).
    const std::filesystem::path& buildListFile() const { return mBuildListFile; }
    void SetBuildListFile(std::filesystem::path file) { mBuildListFile = std::move(file); }
    const std::string& buildListError() const { return mBuildListError; }
    int buildSceneCount() const { return static_cast<int>(mBuild.size()); }
    // The file of the scene at a build index ("" when out of range).
    std::string ScenePathAt(int buildIndex) const;
    // -1 when the build lacks the name.
    int BuildIndexByName(std::string_view name) const;

    // --- loading ---
    void LoadScene(std::string name);
    void LoadScene(int buildIndex);
    // Null when the build lacks the scene (an error is logged).
    std::shared_ptr<BackgroundLoad> LoadSceneInBackground(std::string name);
    std::shared_ptr<BackgroundLoad> LoadSceneInBackground(int buildIndex);
    // Loads a scene file that is not in the build list, at once; false (with
    // an error logged) when it fails and the current scene stays.
    bool LoadSceneFile(const std::filesystem::path& file, std::string name = {});

    Scene& ActiveScene() { return mEngine->activeScene(); }
    // Why the last load that failed did ("" after a load that worked).
    const std::string& lastError() const { return mLastError; }
    // True while a load waits for its scene-load phase or a background load runs.
    bool busy() const { return mPendingIndex >= 0 || !mAsync.empty(); }

    // Raised after a scene replaced the previous one, its objects created and enabled.
    Signal<Scene&> sceneLoaded;
    // Raised when a load is asked for, when its scene is built and when it becomes active.
    Signal<const SceneStep&> sceneSteps;

    // The scene-load phase; the service's hook calls it.
    void Step();

private:
    bool Resolve(int buildIndex, const char* what);
    void Fail(std::string message);
    void LogUnknownName(const std::string& name);
    // Loads and activates at once; false when the file failed.
    bool LoadNow(const std::string& name, const std::string& file, int buildIndex);
    // Reads `file` and makes it the active scene, recorded under `path`.
    bool LoadFrom(const std::string& name, const std::filesystem::path& file, const std::string& path, int buildIndex,
                  SceneStep::How how);
    void Activate(std::unique_ptr<Scene> scene, SceneStep::How how);
    void RaiseStep(SceneStep::What what, SceneStep::How how, std::string_view name, int buildIndex);
    std::filesystem::path FileOf(const std::string& file) const;
    void StepAsync();

    Engine* mEngine;
    Engine::HookId mHook = 0;
    std::vector<BuildEntry> mBuild;
    std::filesystem::path mBuildListFile;
    std::string mBuildListError;
    int mPendingIndex = -1;  // a synchronous load waiting for the next scene-load phase
    std::vector<std::shared_ptr<BackgroundLoad>> mAsync;
    uint64_t mNextOrder = 0;
    bool mLoading = false;  // a scene is being swapped in
    std::string mLastError;
};

}  // namespace zelto
