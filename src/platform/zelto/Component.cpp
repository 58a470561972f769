/*
 * Reaches the scene object's services from a component: its transform, its engine and, through the
 * engine, the routines. The accessors and the routine calls follow mSceneObject unchecked, so they
 * need an attached component.
 */
#include "zelto/Component.h"

#include "zelto/Engine.h"
#include "zelto/SceneObject.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

Component::~Component() = default;

std::string_view Component::TypeName() const { return TypeRegistry::NameOf(*this); }

Transform& Component::transform() const { return mSceneObject->transform(); }

Engine& Component::engine() const { return mSceneObject->engine(); }

bool Component::activeAndEnabled() const { return mEnabled && mSceneObject && mSceneObject->activeInTree(); }

// The flag changes before the engine is told; setting the value it already has notifies nobody.
void Component::SetEnabledInternal(bool enabled) {
    if (mEnabled == enabled) return;
    mEnabled = enabled;
    if (mSceneObject) engine().OnEnabledChanged(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // Only the object's activity counts here, so a disabled component on an active object can
    // still start routines.
    if (!mSceneObject->activeInTree()) {
        Log::Error("Routine couldn't be started because the scene object '" + mSceneObject->name() + "' is inactive!");
        return {};
    }
    return engine().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { engine().routines().Stop(handle); }

void Component::StopAllRoutines() { engine().routines().StopAll(this); }

}  // namespace zelto
