#include "zelto/Component.h"

#include "zelto/Engine.h"
#include "zelto/GameObject.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"

namespace zelto {

Component::~Component() = default;

std::string_view Component::TypeName() const { return TypeRegistry::NameOf(*this); }

Transform& Component::transform() const { return mGameObject->transform(); }

Engine& Component::engine() const { return mGameObject->engine(); }

bool Component::isActiveAndEnabled() const { return mEnabled && mGameObject && mGameObject->activeInHierarchy(); }

void Component::SetEnabledInternal(bool enabled) {
    if (mEnabled == enabled) return;
    mEnabled = enabled;
    if (mGameObject) engine().OnEnabledChanged(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!mGameObject->activeInHierarchy()) {
        Log::Error("Routine couldn't be started because the game object '" + mGameObject->name() + "' is inactive!");
        return {};
    }
    return engine().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { engine().routines().Stop(handle); }

void Component::StopAllRoutines() { engine().routines().StopAll(this); }

}  // namespace zelto
