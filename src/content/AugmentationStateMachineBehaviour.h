#pragma once
// A behaviour an animator controller attaches to its states: when the
// animator enters a state, stays in it, or leaves it, it calls the method
// whose name the controller gives on the augmentation of the animated
// object. Names are resolved once per class and name and kept: a name that
// resolves to nothing is kept too, so its warning is written once rather
// than on every frame an update name runs.

#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "content/Augmentation.h"
#include "zelto/anim/StateBehaviour.h"

class AugmentationStateMachineBehaviour : public zelto::StateBehaviour {
public:
    std::string OnEnterMethodName;
    std::string OnUpdateMethodName;
    std::string OnExitMethodName;

    void StateEntered(zelto::Animator& animator, zelto::StateInfo stateInfo, int layerIndex) override;
    void StateUpdated(zelto::Animator& animator, zelto::StateInfo stateInfo, int layerIndex) override;
    void StateExited(zelto::Animator& animator, zelto::StateInfo stateInfo, int layerIndex) override;

    virtual void DoStateEvent(zelto::Animator& animator, const std::string& methodName) = 0;
    virtual std::type_index GetTargetType() const = 0;

    // A method of T resolved by name, callable on any T; empty when the name
    // cannot be used.
    template <class T>
    struct Action {
        void (*invoke)(Augmentation&) = nullptr;
        explicit operator bool() const { return invoke != nullptr; }
        void operator()(T& augmentation) const { invoke(augmentation); }
    };

    template <class T>
    Action<T> GetMethod(T& augmentation, const std::string& methodName) {
        const MethodTable& target = T::Methods();
        if (const Cached* hit = FindCached(target, methodName)) return Action<T>{hit->invoke};
        void (*invoke)(Augmentation&) = Resolve(target, augmentation, methodName);
        AddDelegateToCache<T>(invoke, methodName);
        return Action<T>{invoke};
    }

    // How many names of a class have been resolved (tests).
    size_t CachedCount(const MethodTable& type) const;

private:
    struct Cached {
        std::string name;
        void (*invoke)(Augmentation&);  // null: the name was refused, and warned about, once
    };
    // Keyed by the class's method table: one per class, compared by address.
    struct ClassCache {
        const MethodTable* type;
        std::vector<Cached> methods;
    };

    template <class T>
    void AddDelegateToCache(void (*delegateToAdd)(Augmentation&), const std::string& methodName) {
        AddToCache(T::Methods(), delegateToAdd, methodName);
    }
    const Cached* FindCached(const MethodTable& type, const std::string& methodName) const;
    void AddToCache(const MethodTable& type, void (*invoke)(Augmentation&), const std::string& methodName);
    // Searches the object's class and its bases; logs why a name cannot be used.
    static void (*Resolve(const MethodTable& target, const Augmentation& augmentation,
                          const std::string& methodName))(Augmentation&);

    // A few classes with a few names each: a flat list is quicker to search than a hash.
    std::vector<ClassCache> cachedDelegates;
};
