/*
 * Turns animator state callbacks into calls of methods known by name. Each callback runs the base
 * class's step, then passes its name, if one is set, to DoStateEvent, which a subclass supplies.
 * GetMethod in the header ties the rest together: it asks FindCached, on a miss calls Resolve, and
 * stores the answer through AddToCache even when it is null. The cache belongs to one behaviour
 * instance, so two instances resolve the same name separately.
 */
#include "content/AugmentationStateMachineBehaviour.h"

#include <cstring>

#include "content/ContentTrace.h"
#include "zelto/Log.h"
#include "zelto/anim/Animator.h"

void AugmentationStateMachineBehaviour::StateEntered(zelto::Animator& animator, zelto::StateInfo stateInfo,
                                                     int layerIndex) {
    StateBehaviour::StateEntered(animator, stateInfo, layerIndex);
    if (OnEnterMethodName.empty()) return;
    // Noted before the call, so this entry comes ahead of whatever the method itself traces.
    contenttrace::Note(animator.sceneObject(), "state_method",
                       [this] { return zelto::Trace::Fields{{"event", "enter"}, {"method", OnEnterMethodName}}; });
    DoStateEvent(animator, OnEnterMethodName);
}

void AugmentationStateMachineBehaviour::StateUpdated(zelto::Animator& animator, zelto::StateInfo stateInfo,
                                                     int layerIndex) {
    StateBehaviour::StateUpdated(animator, stateInfo, layerIndex);
    // Not traced: it runs on every frame.
    if (!OnUpdateMethodName.empty()) DoStateEvent(animator, OnUpdateMethodName);
}

void AugmentationStateMachineBehaviour::StateExited(zelto::Animator& animator, zelto::StateInfo stateInfo,
                                                    int layerIndex) {
    StateBehaviour::StateExited(animator, stateInfo, layerIndex);
    if (OnExitMethodName.empty()) return;
    contenttrace::Note(animator.sceneObject(), "state_method",
                       [this] { return zelto::Trace::Fields{{"event", "exit"}, {"method", OnExitMethodName}}; });
    DoStateEvent(animator, OnExitMethodName);
}

// A null result means the name was not looked up yet; a refused name gives an entry whose invoke
// is null. The pointer leads into a vector that AddToCache may reallocate, so take invoke out of
// it before adding anything.
const AugmentationStateMachineBehaviour::Cached* AugmentationStateMachineBehaviour::FindCached(
    const MethodTable& type, const std::string& methodName) const {
    for (const ClassCache& c : cachedDelegates) {
        if (c.type != &type) continue;
        for (const Cached& m : c.methods)
            if (m.name.size() == methodName.size() &&
                std::memcmp(m.name.data(), methodName.data(), methodName.size()) == 0)
                return &m;
        // AddToCache keeps one entry per table, so no later entry can match.
        return nullptr;
    }
    return nullptr;
}

// Does not look for duplicates: call it after FindCached has missed, or CachedCount counts the
// name twice.
void AugmentationStateMachineBehaviour::AddToCache(const MethodTable& type, void (*invoke)(Augmentation&),
                                                   const std::string& methodName) {
    for (ClassCache& c : cachedDelegates)
        if (c.type == &type) {
            c.methods.push_back({methodName, invoke});
            return;
        }
    cachedDelegates.push_back({&type, {{methodName, invoke}}});
}

size_t AugmentationStateMachineBehaviour::CachedCount(const MethodTable& type) const {
    for (const ClassCache& c : cachedDelegates)
        if (c.type == &type) return c.methods.size();
    return 0;
}

void (*AugmentationStateMachineBehaviour::Resolve(const MethodTable& target, const Augmentation& augmentation,
                                                  const std::string& methodName))(Augmentation&) {
    const MethodTable* owner = nullptr;
    // The search starts at the object's own class, which may lie below target. With target
    // Augmentation and a Drone, "HandleVirtualButtonPressed" is found with Drone's table as owner;
    // Augmentation does not derive from Drone, so the result is null.
    const MethodEntry* entry = augmentation.methods().Find(methodName, &owner);
    if (!entry) {
        zelto::Log::Warning("Method \"" + methodName + "\" could not be found on object of type " +
                            std::string(target.className()));
        return nullptr;
    }
    // A method declared below the target class cannot be called on every
    // object of that class, so it does not bind, like a static one.
    if (entry->invoke && target.IsOrDerivesFrom(*owner)) return entry->invoke;
    // Both warnings can apply to one entry, such as a GenericMethod built with returnsValue true.
    if (entry->returnsValue)
        zelto::Log::Warning("Method \"" + methodName +
                            "\" must have a return type of void to be used with AugmentationStateMachineBehaviour");
    if (entry->hasTypeParameters)
        zelto::Log::Warning("Method \"" + methodName +
                            "\" must have no arguments to be used with AugmentationStateMachineBehaviour");
    return nullptr;
}
