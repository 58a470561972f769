#pragma once
// Components: behaviour attached to a scene object, driven by the engine's
// lifecycle steps (see Engine.h for the frame order).

#include <cstdint>
#include <string_view>
#include <vector>

#include "zelto/Object.h"
#include "zelto/Routine.h"

namespace zelto {

class SceneObject;
class Transform;
class Engine;

// Which per-frame steps a type overrides; only those sit in the step lists.
enum StepFlags : uint8_t {
    STEP_NONE = 0,
    STEP_UPDATE = 1 << 0,
    STEP_LATE_UPDATE = 1 << 1,
};

class Component : public Object {
public:
    ~Component() override;

    SceneObject& sceneObject() const { return *mSceneObject; }
    Transform& transform() const;
    Engine& engine() const;

    // The registered type name; empty for types that are not registered.
    virtual std::string_view TypeName() const;

    // Enabled flag. Plain components are always enabled; SwitchableComponent lets it be set.
    bool enabled() const { return mEnabled; }
    bool activeAndEnabled() const;

    // --- lifecycle steps, overridden by derived types ---
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnAppPause(bool /*paused*/) {}

    // --- timed routines owned by this component ---
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // --- searches, forwarded to the scene object ---
    template <class T> T* FindComponent() const;
    template <class T> T* FindInSubtree(bool includeInactive = false) const;
    template <class T> T* FindInAncestors(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindAllInSubtree(bool includeInactive = false) const;

    // Steps the type T overrides, found at compile time from the member's type.
    template <class T>
    static constexpr uint8_t StepsOf() {
        uint8_t f = STEP_NONE;
        if constexpr (!std::is_same_v<decltype(&T::OnUpdate), decltype(&Component::OnUpdate)>) f |= STEP_UPDATE;
        if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), decltype(&Component::OnLateUpdate)>)
            f |= STEP_LATE_UPDATE;
        return f;
    }

    bool started() const { return mStarted; }
    bool created() const { return mCreated; }

protected:
    Component() = default;
    void SetEnabledInternal(bool enabled);

private:
    friend class SceneObject;
    friend class Engine;
    friend class Lifecycle;

    SceneObject* mSceneObject = nullptr;
    uint8_t mSteps = STEP_NONE;
    bool mEnabled = true;
    bool mCreated = false;   // creation step ran
    bool mLive = false;      // enable ran and disable has not
    bool mStarted = false;
    bool mStartQueued = false;
    bool mDestroying = false;
    int32_t mUpdateIndex = -1;
    int32_t mLateIndex = -1;
};

// A component whose enabled flag can be set.
class SwitchableComponent : public Component {
public:
    void SetEnabled(bool enabled) { SetEnabledInternal(enabled); }
};

}  // namespace zelto
