#pragma once
// The engine: object lifetimes, the lifecycle, the frame loop and the
// services other layers attach.
//
// Frame order (Step):
//   1. the clock advances; worker timers that fall due fire
//   2. input is taken                      (hook FramePhase::Input)
//   3. a requested scene load is carried out (hook FramePhase::SceneLoad)
//   4. the AR layer steps its source       (hook FramePhase::AR)
//   5. start steps of components that have not started
//   6. per-frame steps
//   7. routines waiting for the next frame, for seconds or a condition; tweens
//   8. late steps
//   9. rendering                            (hook FramePhase::Render)
//  10. routines waiting for the end of the frame
//  11. objects whose destruction was requested are destroyed
//  12. the frame is over                   (hook FramePhase::FrameEnd)

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zelto/Component.h"
#include "zelto/SceneObject.h"
#include "zelto/Routine.h"
#include "zelto/Scene.h"
#include "zelto/Time.h"
#include "zelto/Transform.h"
#include "zelto/Tween.h"
#include "zelto/WorkerTimer.h"

namespace zelto {

enum class FramePhase { Input, SceneLoad, AR, Render, FrameEnd, Count };

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The table of this engine's objects; Refs resolve through it.
    ObjectTable& objectTable() { return mObjectTable; }
    const ObjectTable& objectTable() const { return mObjectTable; }

    Time& time() { return mTime; }
    const Time& time() const { return mTime; }
    RoutineScheduler& routines() { return mRoutines; }
    TimerService& timers() { return mTimers; }
    TweenService& tweens() { return mTweens; }

    // --- scenes ---
    Scene& activeScene() { return *mActiveScene; }
    // The scene of objects kept across scene loads.
    Scene& persistentScene() { return *mPersistentScene; }
    // Makes a new empty scene active; the old one is unloaded.
    Scene& ReplaceActiveScene(std::unique_ptr<Scene> scene);
    void KeepAcrossLoads(SceneObject* go);

    template <class T>
    T* FindFirst(bool includeInactive = false) {
        if (auto* t = mActiveScene->FindFirst<T>(includeInactive)) return t;
        return mPersistentScene->FindFirst<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) {
        std::vector<T*> out;
        mActiveScene->FindAll<T>(out, includeInactive);
        mPersistentScene->FindAll<T>(out, includeInactive);
        return out;
    }

    // --- objects ---
    SceneObject* CreateSceneObject(std::string name, Transform* parent = nullptr,
                                 std::unique_ptr<Transform> transform = nullptr, Scene* scene = nullptr);
    // Deferred to the end of the frame; with a delay, after that many seconds of game time.
    void Destroy(Object* object, float delaySeconds = 0);
    void DestroyNow(Object* object);

    // --- the frame ---
    void Step(float unscaledDelta);
    int64_t frame() const { return mTime.frameCount(); }
    FramePhase phase() const { return mPhase; }
    enum class Stage { Idle, Timers, Hooks, Start, Update, Routines, LateUpdate, Render, EndOfFrame, Destroy };
    Stage stage() const { return mStage; }

    using HookId = uint64_t;
    HookId AddHook(FramePhase phase, std::function<void()> fn);
    void RemoveHook(HookId id);

    // Application pause: the pause step of every live component.
    void SetPaused(bool paused);
    bool paused() const { return mPaused; }

    // Quit requests end the run after the current frame.
    void RequestQuit(int exitCode = 0) {
        mQuitRequested = true;
        mExitCode = exitCode;
    }
    bool quitRequested() const { return mQuitRequested; }
    int exitCode() const { return mExitCode; }

    // --- services attached by other layers, one per type ---
    template <class S>
    S* Get() const {
        size_t id = ServiceId<S>();
        return id < mServices.size() ? static_cast<S*>(mServices[id].get()) : nullptr;
    }
    template <class S>
    S& Set(std::shared_ptr<S> service) {
        size_t id = ServiceId<S>();
        if (mServices.size() <= id) mServices.resize(id + 1);
        S& ref = *service;
        mServices[id] = std::move(service);
        return ref;
    }
    template <class S>
    void Unset() {
        size_t id = ServiceId<S>();
        if (id < mServices.size()) mServices[id].reset();
    }

    // Counts of the step lists, for tests and benchmarks.
    size_t updateCount() const { return mUpdateList.size() - mUpdateHoles; }
    size_t lateUpdateCount() const { return mLateList.size() - mLateHoles; }

    // --- lifecycle plumbing used by SceneObject, Component and Transform ---
    void OnComponentAdded(Component* c);
    void OnActiveChanged(SceneObject* go);
    void OnEnabledChanged(Component* c);

private:
    static size_t NextServiceId();
    template <class S>
    static size_t ServiceId() {
        static const size_t id = NextServiceId();
        return id;
    }

    void Activate(SceneObject* go);
    void Deactivate(SceneObject* go);
    void ComponentGoesLive(Component* c);
    void ComponentGoesDown(Component* c);
    void AddToLists(Component* c);
    void RemoveFromLists(Component* c);
    void MergePendingAdds();
    void RunStarts();
    void RunList(std::vector<Component*>& list, size_t& holes, bool late);
    void CompactList(std::vector<Component*>& list, size_t& holes, bool late);
    void FlushDestroyed();
    void DestroySceneObjectNow(SceneObject* go);
    void DestroyComponentNow(Component* c);
    void RunHooks(FramePhase phase);
    void PropagateActive(SceneObject* go, bool parentActive);
    void CollectActiveChanges(SceneObject* go, bool parentActive, std::vector<SceneObject*>& changed);

    ObjectTable mObjectTable;  // first, so that it outlives every object
    Time mTime;
    RoutineScheduler mRoutines;
    TimerService mTimers;
    TweenService mTweens;
    std::unique_ptr<Scene> mActiveScene;
    std::unique_ptr<Scene> mPersistentScene;

    // Root ownership of every scene object, keyed by object.
    std::vector<std::unique_ptr<SceneObject>> mObjects;

    std::vector<Component*> mUpdateList;
    std::vector<Component*> mLateList;
    size_t mUpdateHoles = 0;
    size_t mLateHoles = 0;
    int mListDepth = 0;
    std::vector<Component*> mPendingAdds;
    static constexpr int32_t kPendingIndex = -2;
    std::vector<Handle> mStartQueue;
    std::vector<Handle> mStartScratch;

    struct Pending {
        Handle handle;
        Ticks at;  // game time
    };
    std::vector<Pending> mDestroyQueue;
    std::vector<Pending> mDestroyScratch;

    struct Hook {
        HookId id;
        FramePhase phase;
        std::function<void()> fn;
        bool removed = false;  // dropped at the end of the frame, never while it may be running
    };
    std::deque<Hook> mHooks;  // a hook may add hooks while it runs: its own place must not move
    HookId mNextHook = 1;

    std::vector<std::shared_ptr<void>> mServices;

    FramePhase mPhase = FramePhase::Count;
    Stage mStage = Stage::Idle;
    bool mPaused = false;
    bool mQuitRequested = false;
    int mExitCode = 0;
};

}  // namespace zelto
