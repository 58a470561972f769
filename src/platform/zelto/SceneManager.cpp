/*
 * Turns a build index, name or file into the engine's active scene. Direct loads run through
 * LoadFrom, which builds the new scene apart from the running one and passes it to Activate for
 * the swap. Background loads wait in mAsync, and the scene-load hook advances one of them per
 * phase through Step and StepAsync until it too reaches Activate. A load that fails with LoadError
 * ends in Fail, which records and logs the message before any swap, so the current scene stays.
 */
#include "zelto/SceneManager.h"

#include <algorithm>
#include <fstream>

#include "zelto/DataFile.h"
#include "zelto/Application.h"
#include "zelto/FieldReader.h"
#include "zelto/Log.h"
#include "zelto/AssetStore.h"
#include "zelto/SceneLoader.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

namespace {

// Frames a background load takes to reach 0.9, by priority.
int StepsFor(LoadPriority p) {
    switch (p) {
        case LoadPriority::High: return 1;
        case LoadPriority::Normal: return 2;
        case LoadPriority::Reduced: return 3;
        case LoadPriority::Low: return 4;
    }
    // Reached only by a value outside the four enumerators, such as a cast 3; it gets the same
    // pace as Normal.
    return 2;
}

// Plain relative names only: a build list cannot point out of the assets folder.
bool IsPlainRelative(const std::string& file) {
    // The empty test must come first, because front() on an empty string is undefined.
    if (file.empty() || file.front() == '/' || file.find('\\') != std::string::npos) return false;
    // Comparing whole path parts rejects "a/../b.json" but accepts "a..b.json", where the dots are
    // just part of a name.
    for (const auto& part : std::filesystem::path(file))
        if (part == ".." || part == ".") return false;
    return true;
}

}  // namespace

// The hook captures this, so the manager must stay at one address and remove the hook before it
// dies.
SceneManager::SceneManager(Engine& engine) : mEngine(&engine) {
    mHook = engine.AddHook(FramePhase::SceneLoad, [this] { Step(); });
}

// Loads that were built but never activated still have objects, and these are torn down through
// the engine. The roots are copied to a local first, so the loop does not walk the scene's own
// list while objects disappear.
SceneManager::~SceneManager() {
    for (auto& op : mAsync)
        if (op->mStaged) {
            auto roots = op->mStaged->rootObjects();
            for (SceneObject* root : roots) mEngine->DestroyNow(root);
        }
    mEngine->RemoveHook(mHook);
}

SceneManager& SceneManager::Install(Engine& engine) {
    // An existing manager is returned untouched, so build.json is read only when the manager is
    // created.
    if (SceneManager* existing = engine.Get<SceneManager>()) return *existing;
    // Registered before the list is read, so the engine has a manager even when reading fails; its
    // build list is then empty.
    SceneManager& sm = engine.Set(std::make_shared<SceneManager>(engine));
    const auto file = AssetStore::Of(engine).root() / "build.json";
    try {
        sm.LoadBuildList(file);
    } catch (const LoadError& e) {
        // A folder of scenes without a build list is a test's or a tool's;
        // anything else wrong with the file is worth saying.
        if (!NothingAt(file)) {
            sm.mBuildListError = e.what();
            Log::Error(e.what());
        }
    }
    return sm;
}


// --- the build list ---

void SceneManager::LoadBuildList(const std::filesystem::path& file) {
    // Set before reading, so buildListFile() names the file even when the read throws.
    mBuildListFile = file;
    const Json j = ReadJsonFile(file, "the build list");
    const std::string f = file.string();
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw LoadError(f + ": expected {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}");
    // Entries are collected in a local and moved into mBuild only after the last one passes. A
    // throw part way leaves the previous list in place.
    std::vector<BuildEntry> scenes;
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        const Json& e = j["scenes"][i];
        const std::string at = f + ": scene " + std::to_string(i) + ": ";
        if (!e.is_object() || !e.contains("name") || !e.contains("file") || !e["name"].is_string() ||
            !e["file"].is_string())
            throw LoadError(at + "needs a \"name\" and a \"file\"");
        // Unknown keys are errors, so a misspelt key is reported instead of ignored; "comment" is
        // accepted and not stored.
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "name" && it.key() != "file" && it.key() != "comment")
                throw LoadError(at + "unknown key '" + it.key() + "'");
        BuildEntry entry{e["name"].get<std::string>(), e["file"].get<std::string>()};
        if (entry.name.empty()) throw LoadError(at + "the name is empty");
        if (!IsPlainRelative(entry.file))
            throw LoadError(at + "file '" + entry.file + "' must be a path inside the assets folder");
        // Lookup by name returns the first match, so a second entry with the same name could never
        // be reached by it.
        for (const BuildEntry& other : scenes)
            if (other.name == entry.name) throw LoadError(at + "the name '" + entry.name + "' is listed twice");
        scenes.push_back(std::move(entry));
    }
    mBuild = std::move(scenes);
}

// Takes the list as given: the name and path checks of LoadBuildList do not run here.
void SceneManager::SetBuildList(std::vector<BuildEntry> scenes) { mBuild = std::move(scenes); }

std::string SceneManager::ScenePathAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= buildSceneCount()) return {};
    return mBuild[buildIndex].file;
}

int SceneManager::BuildIndexByName(std::string_view name) const {
    for (size_t i = 0; i < mBuild.size(); ++i)
        if (mBuild[i].name == name) return static_cast<int>(i);
    return -1;
}

std::filesystem::path SceneManager::FileOf(const std::string& file) const {
    // Build list files name paths inside the assets folder; a list set in code may name any file.
    std::filesystem::path p(file);
    return p.is_absolute() ? p : AssetStore::Of(*mEngine).root() / p;
}

// --- loading ---

bool SceneManager::Resolve(int buildIndex, const char* what) {
    // Valid indices run from 0 to the count minus one; with 3 scenes, 2 passes while 3 and -1 are
    // logged and refused.
    if (buildIndex >= 0 && buildIndex < buildSceneCount()) return true;
    Fail(std::string(what) + ": build index " + std::to_string(buildIndex) + " is out of range; the build list has " +
         std::to_string(buildSceneCount()) + " scenes.");
    return false;
}

void SceneManager::Fail(std::string message) {
    mLastError = std::move(message);
    Log::Error(mLastError);
}

void SceneManager::LogUnknownName(const std::string& name) {
    Fail("Scene '" + name + "' couldn't be loaded because it is not in the build list.");
}


// An unknown name returns before anything is queued, so a load that is already pending stays
// pending.
void SceneManager::LoadScene(std::string name) {
    int index = BuildIndexByName(name);
    if (index < 0) {
        LogUnknownName(name);
        return;
    }
    LoadScene(index);
}

const char* ToString(SceneStep::What what) {
    switch (what) {
        case SceneStep::What::Requested: return "requested";
        case SceneStep::What::Loaded: return "loaded";
        case SceneStep::What::Activated: return "activated";
    }
    return "?";
}

const char* ToString(SceneStep::How how) {
    switch (how) {
        case SceneStep::How::Direct: return "direct";
        case SceneStep::How::Background: return "background";
        case SceneStep::How::File: return "file";
    }
    return "?";
}

// The step carries a view of the name, not a copy, so a handler that keeps the name must copy it.
void SceneManager::RaiseStep(SceneStep::What what, SceneStep::How how, std::string_view name, int buildIndex) {
    if (!sceneSteps.empty()) sceneSteps(SceneStep{what, how, name, buildIndex});
}

void SceneManager::LoadScene(int buildIndex) {
    if (!Resolve(buildIndex, "Cannot load scene")) return;
    RaiseStep(SceneStep::What::Requested, SceneStep::How::Direct, mBuild[buildIndex].name, buildIndex);
    // Between frames a load happens at once; inside a frame (or inside another
    // load) it waits for the next scene-load phase.
    if (mEngine->stage() == Engine::Stage::Idle && !mLoading) {
        // Copied because LoadNow takes references and raises events while it runs; a handler that
        // replaces the build list would otherwise invalidate them.
        const BuildEntry entry = mBuild[buildIndex];
        LoadNow(entry.name, entry.file, buildIndex);
    } else {
        // There is one slot, so the last request wins: asking for 2 and then 5 before the next
        // phase loads only 5.
        mPendingIndex = buildIndex;
    }
}

std::shared_ptr<BackgroundLoad> SceneManager::LoadSceneInBackground(std::string name) {
    int index = BuildIndexByName(name);
    if (index < 0) {
        LogUnknownName(name);
        return nullptr;
    }
    return LoadSceneInBackground(index);
}

// Name and path are copied into the operation, so later changes to the build list do not affect
// it. The step count is also fixed here, while the operation's own priority is read again in each
// phase.
std::shared_ptr<BackgroundLoad> SceneManager::LoadSceneInBackground(int buildIndex) {
    if (!Resolve(buildIndex, "Cannot load scene in the background")) return nullptr;
    auto op = std::make_shared<BackgroundLoad>();
    op->mName = mBuild[buildIndex].name;
    op->mPath = mBuild[buildIndex].file;
    op->mBuildIndex = buildIndex;
    op->mSteps = StepsFor(Application::Of(*mEngine).sceneLoadPriority());
    op->mOrder = mNextOrder++;
    // The queue shares ownership, so the load continues even if the caller drops the returned
    // handle. It is queued before the event, so handlers already see busy() as true.
    mAsync.push_back(op);
    RaiseStep(SceneStep::What::Requested, SceneStep::How::Background, op->mName, buildIndex);
    return op;
}

// Runs at once whatever the engine's stage. Without a name the file's stem is used, so
// "scenes/Intro.json" becomes "Intro"; if the build list has that name, its index is recorded,
// otherwise -1.
bool SceneManager::LoadSceneFile(const std::filesystem::path& file, std::string name) {
    if (name.empty()) name = file.stem().string();
    const int index = BuildIndexByName(name);
    RaiseStep(SceneStep::What::Requested, SceneStep::How::File, name, index);
    return LoadFrom(name, file, file.string(), index, SceneStep::How::File);
}

bool SceneManager::LoadNow(const std::string& name, const std::string& file, int buildIndex) {
    return LoadFrom(name, FileOf(file), file, buildIndex, SceneStep::How::Direct);
}

bool SceneManager::LoadFrom(const std::string& name, const std::filesystem::path& file, const std::string& path,
                            int buildIndex, SceneStep::How how) {
    // Building into a separate scene means a bad file is found before the active scene is
    // replaced.
    auto scene = std::make_unique<Scene>(name, path, buildIndex);
    try {
        SceneDocument::Load(file, &AssetStore::Of(*mEngine))->Build(*mEngine, scene.get());
    } catch (const LoadError& e) {
        Fail("Failed to load scene '" + name + "': " + e.what());
        return false;
    }
    mLastError.clear();
    RaiseStep(SceneStep::What::Loaded, how, name, buildIndex);
    Activate(std::move(scene), how);
    return true;
}

void SceneManager::Activate(std::unique_ptr<Scene> scene, SceneStep::How how) {
    // While this is set, a LoadScene call made by an object being disabled, destroyed or enabled
    // goes to the pending slot instead of nesting a second swap.
    mLoading = true;
    // The old scene's objects are disabled and destroyed, then the new ones are
    // created and enabled; they start before their first update.
    Scene& active = mEngine->ReplaceActiveScene(std::move(scene));
    std::vector<SceneObject*> roots = active.rootObjects();
    // Releasing one root can run code that destroys a later one, so each reference is tested just
    // before use.
    std::vector<Ref<SceneObject>> refs(roots.begin(), roots.end());
    for (auto& root : refs)
        if (root) root->SetHeld(false);
    mLoading = false;
    sceneLoaded(active);
    RaiseStep(SceneStep::What::Activated, how, active.name(), active.buildIndex());
}

void SceneManager::Step() {
    if (mPendingIndex >= 0) {
        // The slot is cleared before loading, so a request made during the load is kept for the
        // next phase instead of being wiped.
        const int index = std::exchange(mPendingIndex, -1);
        // The list may have shrunk since the request; an index that no longer exists is dropped
        // silently.
        if (index < buildSceneCount()) LoadNow(mBuild[index].name, mBuild[index].file, index);
    }
    StepAsync();
}

void SceneManager::StepAsync() {
    if (mAsync.empty()) return;
    // One load at a time: the highest priority, then the earliest.
    auto it = std::min_element(mAsync.begin(), mAsync.end(), [](auto& a, auto& b) {
        return a->priority != b->priority ? a->priority > b->priority : a->mOrder < b->mOrder;
    });
    // Keeps the operation alive after it is erased from the queue, when this may be the last
    // reference.
    std::shared_ptr<BackgroundLoad> op = *it;
    // Ends the operation as finished with an error, so callers must check error() and not only
    // isFinished(). Building may have stopped half way, so objects already staged are destroyed
    // too.
    auto fail = [&](const std::string& error) {
        op->mError = error;
        op->mDone = true;
        Fail("Failed to load scene '" + op->mName + "': " + error);
        if (op->mStaged) {
            auto roots = op->mStaged->rootObjects();
            for (SceneObject* root : roots) mEngine->DestroyNow(root);
            op->mStaged.reset();
        }
        mAsync.erase(std::find(mAsync.begin(), mAsync.end(), op));
    };
    // Skipped once all steps are done, so a load waiting for activation raises Loaded only once.
    if (op->mStep < op->mSteps) {
        // The work is done in the first step: read, check and build the objects, held.
        if (op->mStep == 0) {
            try {
                op->mDocument = SceneDocument::Load(FileOf(op->mPath), &AssetStore::Of(*mEngine));
                op->mStaged = std::make_unique<Scene>(op->mName, op->mPath, op->mBuildIndex);
                op->mDocument->Build(*mEngine, op->mStaged.get());
            } catch (const LoadError& e) {
                fail(e.what());
                return;
            }
        }
        ++op->mStep;
        // With two steps progress goes 0.45, then 0.9; with four it goes 0.225, 0.45, 0.675, 0.9.
        op->mProgress = static_cast<float>(0.9 * op->mStep / op->mSteps);
        // Reaching 0.9 with activation allowed finishes at once.
        if (op->mStep < op->mSteps) return;
        RaiseStep(SceneStep::What::Loaded, SceneStep::How::Background, op->mName, op->mBuildIndex);
    }
    if (!op->activateWhenReady) return;
    // Searched again instead of using the earlier iterator, which a load queued by a handler in
    // the meantime would invalidate.
    mAsync.erase(std::find(mAsync.begin(), mAsync.end(), op));
    std::unique_ptr<Scene> staged = std::move(op->mStaged);
    op->mDocument.reset();
    Activate(std::move(staged), SceneStep::How::Background);
    // Set after the swap, so sceneLoaded handlers still see this operation at 0.9 and unfinished.
    op->mProgress = 1.0f;
    op->mDone = true;
}

}  // namespace zelto
