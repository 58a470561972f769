/*
 * Owns the scene objects and runs their lifecycle and the frame. mObjects holds the ownership,
 * while scenes, parents and update lists hold plain pointers that are unlinked before an object is
 * freed; queues that outlive a call keep handles, which are looked up again before use. Activity
 * flows down the tree: a change recomputes the subtree's flags, then runs creation, enable or
 * disable steps, and enabled components wait for their start step before they join the update
 * lists. Step drives one frame in a fixed order and leaves queued destruction to the end. Since
 * any of these steps may call back into the engine, flags are set before the calls and checked
 * again after them.
 */
#include "zelto/Engine.h"

#include <algorithm>

#include "zelto/Log.h"

namespace zelto {

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

Engine::Engine()
    : mRoutines(RoutineScheduler::Clock{mTime.timePtr(), mTime.realtimePtr(), mTime.framePtr()}),
      mTweens(mTime),
      mActiveScene(std::make_unique<Scene>("Untitled", "", -1)),
      mPersistentScene(std::make_unique<Scene>("KeepAcrossLoads", "", -1)) {}

Engine::~Engine() {
    // Objects go first so that their disable and destruction steps see a whole engine.
    for (Scene* s : {mActiveScene.get(), mPersistentScene.get()}) {
        while (!s->mRoots.empty()) DestroySceneObjectNow(s->mRoots.back());
    }
    while (!mObjects.empty()) DestroySceneObjectNow(mObjects.back().get());
}

size_t Engine::NextServiceId() {
    static size_t next = 0;
    return next++;
}

// ---------------------------------------------------------------------------
// Scenes and objects
// ---------------------------------------------------------------------------

Scene& Engine::ReplaceActiveScene(std::unique_ptr<Scene> scene) {
    // The old objects go while their scene is still in place, so their last steps can use it. The
    // swap then frees the old scene, and references to it end there. The persistent scene isn't
    // touched.
    Scene* old = mActiveScene.get();
    while (!old->mRoots.empty()) DestroySceneObjectNow(old->mRoots.back());
    // Objects created into the new scene before the swap keep their place.
    mActiveScene = std::move(scene);
    return *mActiveScene;
}

void Engine::KeepAcrossLoads(SceneObject* go) {
    if (!go) return;
    // The whole tree moves, even when go is deep inside it, because a scene lists roots only.
    SceneObject* root = &go->transform().root().sceneObject();
    if (root->mScene == mPersistentScene.get()) return;
    root->mScene->RemoveRoot(root);
    mPersistentScene->AddRoot(root);
    std::vector<Transform*> stack{&root->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // Descendants need the new scene too: a child created under one of them later takes its
        // scene from its parent.
        t->sceneObject().mScene = mPersistentScene.get();
        for (Transform* c : t->mChildren) stack.push_back(c);
    }
}

// Creates an object, takes ownership of it, links it into the hierarchy and then works out its
// activity. With a parent the scene argument is ignored, since a child belongs to its parent's
// scene; without one it goes to the given scene or the active one.
SceneObject* Engine::CreateSceneObject(std::string name, Transform* parent, std::unique_ptr<Transform> transform,
                                       Scene* scene) {
    if (!transform) transform = std::make_unique<Transform>();
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name), std::move(transform)));
    SceneObject* go = owned.get();
    // The object's slot in mObjects, kept up to date so that destruction finds it without a
    // search.
    go->mOwnerIndex = mObjects.size();
    mObjects.push_back(std::move(owned));
    if (parent) {
        go->mScene = parent->sceneObject().mScene;
        go->mTransform->mParent = parent;
        parent->mChildren.push_back(go->mTransform);
    } else {
        go->mScene = scene ? scene : mActiveScene.get();
        go->mScene->AddRoot(go);
    }
    // Comes after linking, so steps that run now already see the parent and the scene.
    PropagateActive(go, parent ? parent->sceneObject().mActiveInTree : true);
    return go;
}

void Engine::Destroy(Object* object, float delaySeconds) {
    if (!object) return;
    if (auto* go = dynamic_cast<SceneObject*>(object)) {
        if (go->mDestroyRequested || go->mDestroying) return;
        // A delayed request leaves the mark off, so a later call can still destroy the object
        // sooner. The delayed entry then finds no object and does nothing.
        if (delaySeconds <= 0) go->mDestroyRequested = true;
    } else if (dynamic_cast<Transform*>(object)) {
        Log::Error("Can't destroy a Transform; destroy its scene object instead.");
        return;
    }
    // Queues a handle, not a pointer, because the object may be gone by the time the entry is due.
    // Negative delays count as 0.
    mDestroyQueue.push_back(Pending{object->handle(), mTime.timeTicks() + SecondsToTicks(std::max(0.0f, delaySeconds))});
}

void Engine::DestroyNow(Object* object) {
    if (!object) return;
    if (auto* go = dynamic_cast<SceneObject*>(object)) {
        DestroySceneObjectNow(go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("Can't destroy a Transform; destroy its scene object instead.");
            return;
        }
        DestroyComponentNow(c);
    }
}

void Engine::FlushDestroyed() {
    // Destruction steps may request more destruction; those due now go too.
    for (int guard = 0; guard < 64 && !mDestroyQueue.empty(); ++guard) {
        // New requests land in the emptied queue and not in the list being walked.
        mDestroyScratch.swap(mDestroyQueue);
        bool any = false;
        for (const Pending& p : mDestroyScratch) {
            if (p.at > mTime.timeTicks()) {
                mDestroyQueue.push_back(p);
                continue;
            }
            any = true;
            if (Object* o = mObjectTable.Get(p.handle)) DestroyNow(o);
        }
        mDestroyScratch.clear();
        // Stops when the round met nothing due. With entries for ticks 100 and 200 at tick 150,
        // the first round destroys one and requeues the other, the second only requeues and ends
        // the loop.
        if (!any) break;
    }
}

// Destroys a whole subtree at once: marks it, disables it, runs the destruction steps, unlinks it
// and frees it. Each phase covers the whole subtree before the next begins, so a destruction step
// still finds its relatives in memory.
void Engine::DestroySceneObjectNow(SceneObject* go) {
    if (go->mDestroying) return;
    // Collect the subtree in hierarchy order.
    std::vector<SceneObject*> subtree;
    std::vector<Transform*> stack{go->mTransform};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        subtree.push_back(&t->sceneObject());
        // Marked before any step runs, so a nested call on an object of this subtree returns at
        // once and activity changes skip it.
        t->sceneObject().mDestroying = true;
        for (auto it = t->mChildren.rbegin(); it != t->mChildren.rend(); ++it) stack.push_back(*it);
    }
    // Disable, then the destruction steps, parents first.
    for (SceneObject* g : subtree) {
        if (g->mActiveInTree) {
            g->mActiveInTree = false;
            Deactivate(g);
        }
    }
    for (SceneObject* g : subtree) {
        // Goes by index and reads the size again each time, since a destruction step may change
        // the list.
        for (size_t i = 0; i < g->mComponents.size(); ++i) {
            Component* c = g->mComponents[i].get();
            mRoutines.StopAll(c);
            // A component that never had its creation step gets no destruction step.
            if (c->mCreated && !c->mDestroying) {
                c->mDestroying = true;
                c->OnDestroy();
            }
            c->mDestroying = true;
        }
    }
    // Unlink the subtree root, then free children before parents.
    Transform* t = go->mTransform;
    if (t->mParent)
        std::erase(t->mParent->mChildren, t);
    else if (go->mScene)
        go->mScene->RemoveRoot(go);
    t->mParent = nullptr;
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        SceneObject* g = *it;
        g->mTransform->mChildren.clear();
        size_t idx = g->mOwnerIndex;
        if (idx < mObjects.size() && mObjects[idx].get() == g) {
            // The last object takes the freed slot, so nothing else shifts. Removing slot 1 of 5
            // moves the object from slot 4 to slot 1 and updates its index.
            std::swap(mObjects[idx], mObjects.back());
            mObjects[idx]->mOwnerIndex = idx;
            mObjects.pop_back();  // deletes g
        }
    }
}

void Engine::DestroyComponentNow(Component* c) {
    if (c->mDestroying) return;
    SceneObject* go = c->mSceneObject;
    // Disable comes before destruction, and the component's routines are stopped in between, so
    // none is left to resume on it.
    ComponentGoesDown(c);
    mRoutines.StopAll(c);
    c->mDestroying = true;
    if (c->mCreated) c->OnDestroy();
    auto& list = go->mComponents;
    // Looked up after OnDestroy, which may itself have changed the list.
    auto it = std::find_if(list.begin(), list.end(), [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

// ---------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------

void Engine::OnComponentAdded(Component* c) {
    SceneObject* go = c->mSceneObject;
    if (!go->mActiveInTree) return;  // its steps wait for activation
    // Set before the call, so that an activation set off by OnCreate doesn't run the creation step
    // twice.
    c->mCreated = true;
    c->OnCreate();
    // Asks again, because OnCreate may have disabled the component or deactivated its object.
    if (c->mEnabled && go->mActiveInTree && !c->mDestroying) ComponentGoesLive(c);
}

void Engine::OnActiveChanged(SceneObject* go) {
    Transform* parent = go->mTransform->mParent;
    // A root has no parent to hold it back, so it counts as having an active one.
    PropagateActive(go, parent ? parent->sceneObject().mActiveInTree : true);
}

void Engine::OnEnabledChanged(Component* c) {
    SceneObject* go = c->mSceneObject;
    // On an inactive object only the flag matters for now; Activate reads it once the object
    // becomes active.
    if (!go->mActiveInTree || c->mDestroying) return;
    if (c->mEnabled && !c->mLive)
        ComponentGoesLive(c);
    else if (!c->mEnabled && c->mLive)
        ComponentGoesDown(c);
}

void Engine::PropagateActive(SceneObject* go, bool parentActive) {
    // The whole subtree's flags change first, so that a creation or enable step
    // already sees its children active (a component may look for one in its
    // creation step); then the steps run in hierarchy order.
    std::vector<SceneObject*> changed;
    CollectActiveChanges(go, parentActive, changed);
    for (SceneObject* g : changed) {
        // Looks at the flags when the object's turn comes, as a step of an earlier object may have
        // changed or destroyed it since.
        if (g->mDestroying) continue;
        if (g->mActiveInTree)
            Activate(g);
        else
            Deactivate(g);
    }
}

void Engine::CollectActiveChanges(SceneObject* go, bool parentActive, std::vector<SceneObject*>& changed) {
    if (go->mDestroying) return;
    // All three must agree: active parent, own switch on, not held. A child switched off under a
    // parent that becomes active stays as it was and isn't listed.
    const bool active = parentActive && go->mSelfActive && !go->mHeld;
    if (active != go->mActiveInTree) {
        go->mActiveInTree = active;
        changed.push_back(go);
    }
    for (Transform* child : go->mTransform->mChildren)
        CollectActiveChanges(&child->sceneObject(), go->mActiveInTree, changed);
}

void Engine::Activate(SceneObject* go) {
    // Read by index, so components added by a creation or enable step don't upset the walk.
    for (size_t i = 0; i < go->mComponents.size(); ++i) {
        Component* c = go->mComponents[i].get();
        if (!go->mActiveInTree) return;  // a step deactivated it again
        if (c->mDestroying) continue;
        if (!c->mCreated) {
            c->mCreated = true;
            c->OnCreate();
        }
        if (c->mEnabled && !c->mLive && go->mActiveInTree) ComponentGoesLive(c);
    }
}

void Engine::Deactivate(SceneObject* go) {
    for (size_t i = 0; i < go->mComponents.size(); ++i) {
        Component* c = go->mComponents[i].get();
        ComponentGoesDown(c);
        // Deactivation stops routines even for components that were already disabled. Disabling a
        // component alone, through OnEnabledChanged, leaves its routines running.
        mRoutines.StopAll(c);
    }
}

void Engine::ComponentGoesLive(Component* c) {
    // Set before OnEnable, so a component that disables itself there is seen as live and gets its
    // disable step.
    c->mLive = true;
    c->OnEnable();
    if (!c->mLive) return;  // disabled itself
    // A component that hasn't started joins no update list yet; RunStarts adds it after its start
    // step. One that started earlier rejoins here.
    if (!c->mStarted) {
        // Keeps a component that is switched off and on before its start from being queued twice.
        if (!c->mStartQueued) {
            c->mStartQueued = true;
            mStartQueue.push_back(c->handle());
        }
    } else {
        AddToLists(c);
    }
}

void Engine::ComponentGoesDown(Component* c) {
    if (!c->mLive) return;
    c->mLive = false;
    // Leaves the lists before OnDisable, so no update reaches it once that step has run.
    RemoveFromLists(c);
    c->OnDisable();
}

void Engine::AddToLists(Component* c) {
    // While a pass walks the lists they must not move; additions wait beside them.
    const bool walking = mListDepth > 0;
    // The index is the component's slot in the list, and -1 means it has none. The test keeps it
    // from being listed twice.
    if ((c->mSteps & STEP_UPDATE) && c->mUpdateIndex < 0) {
        if (walking) {
            c->mUpdateIndex = kPendingIndex;
            mPendingAdds.push_back(c);
        } else {
            c->mUpdateIndex = static_cast<int32_t>(mUpdateList.size());
            mUpdateList.push_back(c);
        }
    }
    if ((c->mSteps & STEP_LATE_UPDATE) && c->mLateIndex < 0) {
        if (walking) {
            c->mLateIndex = kPendingIndex;
            mPendingAdds.push_back(c);
        } else {
            c->mLateIndex = static_cast<int32_t>(mLateList.size());
            mLateList.push_back(c);
        }
    }
}

void Engine::MergePendingAdds() {
    if (mPendingAdds.empty()) return;
    // A component with both steps may be in here twice. The first visit settles both indexes, and
    // the second finds nothing pending.
    for (Component* c : mPendingAdds) {
        if (c->mUpdateIndex == kPendingIndex) {
            c->mUpdateIndex = static_cast<int32_t>(mUpdateList.size());
            mUpdateList.push_back(c);
        }
        if (c->mLateIndex == kPendingIndex) {
            c->mLateIndex = static_cast<int32_t>(mLateList.size());
            mLateList.push_back(c);
        }
    }
    mPendingAdds.clear();
}

void Engine::RemoveFromLists(Component* c) {
    if (c->mUpdateIndex == kPendingIndex || c->mLateIndex == kPendingIndex) {
        std::erase(mPendingAdds, c);
        if (c->mUpdateIndex == kPendingIndex) c->mUpdateIndex = -1;
        if (c->mLateIndex == kPendingIndex) c->mLateIndex = -1;
    }
    if (c->mUpdateIndex >= 0) {
        // Leaves a hole instead of erasing, so the other slots and a walk in progress stay valid.
        mUpdateList[c->mUpdateIndex] = nullptr;
        ++mUpdateHoles;
        c->mUpdateIndex = -1;
    }
    if (c->mLateIndex >= 0) {
        mLateList[c->mLateIndex] = nullptr;
        ++mLateHoles;
        c->mLateIndex = -1;
    }
    // Slots may move only when no pass is walking the lists; otherwise the holes wait for a later
    // compaction.
    if (mListDepth == 0) {
        CompactList(mUpdateList, mUpdateHoles, false);
        CompactList(mLateList, mLateHoles, true);
    }
}

void Engine::CompactList(std::vector<Component*>& list, size_t& holes, bool late) {
    if (holes == 0) return;
    // Closes the gaps without changing the order: A, hole, C becomes A, C, and C's index goes from
    // 2 to 1.
    size_t out = 0;
    for (Component* c : list) {
        if (!c) continue;
        (late ? c->mLateIndex : c->mUpdateIndex) = static_cast<int32_t>(out);
        list[out++] = c;
    }
    list.resize(out);
    holes = 0;
}

void Engine::RunStarts() {
    // Components enabled by a start step start in this same pass.
    while (!mStartQueue.empty()) {
        // Start steps may enable more components. Those go into the emptied queue, and the outer
        // loop takes them next.
        mStartScratch.swap(mStartQueue);
        for (Handle h : mStartScratch) {
            auto* c = static_cast<Component*>(mObjectTable.Get(h));
            if (!c) continue;
            // Cleared even when the start is skipped below, so a component disabled before its
            // start is queued again when it is enabled.
            c->mStartQueued = false;
            if (!c->mLive || c->mStarted) continue;
            c->mStarted = true;
            c->OnStart();
            // OnStart may have disabled the component, in which case it must not be updated.
            if (c->mLive) AddToLists(c);
        }
        mStartScratch.clear();
    }
}

void Engine::RunList(std::vector<Component*>& list, size_t& holes, bool late) {
    ++mListDepth;
    // The list cannot move during the pass (additions wait in mPendingAdds), and
    // removals leave holes, so the walk reads it directly.
    Component* const* items = list.data();
    // The length is fixed at the start, and a component added during the pass isn't reached by it.
    // One that becomes live during the update pass and has started before still gets its late
    // update in the same frame, because the merge comes first.
    const size_t n = list.size();
    if (late) {
        for (size_t i = 0; i < n; ++i)
            if (Component* c = items[i]) c->OnLateUpdate();
    } else {
        for (size_t i = 0; i < n; ++i)
            if (Component* c = items[i]) c->OnUpdate();
    }
    --mListDepth;
    if (mListDepth == 0) {
        // Compacts first, so the waiting components are appended behind the ones that remain.
        CompactList(list, holes, late);
        MergePendingAdds();
    }
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------

Engine::HookId Engine::AddHook(FramePhase phase, std::function<void()> fn) {
    HookId id = mNextHook++;
    mHooks.push_back(Hook{id, phase, std::move(fn), false});
    return id;
}

void Engine::RemoveHook(HookId id) {
    // Only marks the hook. Step erases it at the end of the frame, so positions don't shift while
    // RunHooks is walking the list.
    for (auto& h : mHooks)
        if (h.id == id) h.removed = true;
}

void Engine::RunHooks(FramePhase phase) {
    mPhase = phase;
    for (size_t i = 0; i < mHooks.size(); ++i)
        if (mHooks[i].phase == phase && !mHooks[i].removed && mHooks[i].fn) mHooks[i].fn();
    // Count stands for no phase running.
    mPhase = FramePhase::Count;
}

void Engine::Step(float unscaledDelta) {
    mStage = Stage::Timers;
    // Time moves first, so what runs later in the frame reads the new values.
    mTime.Advance(unscaledDelta);
    mTimers.Advance(mTime.realTime());

    mStage = Stage::Hooks;
    RunHooks(FramePhase::Input);
    RunHooks(FramePhase::SceneLoad);
    RunHooks(FramePhase::AR);

    mStage = Stage::Start;
    // Starts come before updates: a component enabled by a hook gets its start step and first
    // update in this frame. One first enabled during the update pass waits for the next Step.
    RunStarts();
    mStage = Stage::Update;
    RunList(mUpdateList, mUpdateHoles, false);
    mStage = Stage::Routines;
    mRoutines.ResumeTimed();
    mTweens.Step();
    mStage = Stage::LateUpdate;
    RunList(mLateList, mLateHoles, true);

    mStage = Stage::Render;
    RunHooks(FramePhase::Render);
    mStage = Stage::EndOfFrame;
    mRoutines.ResumeEndOfFrame();

    mStage = Stage::Destroy;
    // Comes after rendering, so an object whose destruction was requested during the updates is
    // still there for this frame's render hooks.
    if (!mDestroyQueue.empty()) FlushDestroyed();
    RunHooks(FramePhase::FrameEnd);
    // No hook is running at this point, so entries can be erased.
    std::erase_if(mHooks, [](const Hook& h) { return h.removed || !h.fn; });
    mStage = Stage::Idle;
}

void Engine::SetPaused(bool paused) {
    mPaused = paused;
    // Collects handles first, because a pause step may create or destroy objects and upset a
    // direct walk. The lookup skips destroyed components; one that was merely disabled in between
    // is still told.
    std::vector<Handle> live;
    for (auto& go : mObjects)
        for (auto& c : go->mComponents)
            if (c->mLive) live.push_back(c->handle());
    for (Handle h : live)
        if (auto* c = static_cast<Component*>(mObjectTable.Get(h))) c->OnAppPause(paused);
}

}  // namespace zelto
