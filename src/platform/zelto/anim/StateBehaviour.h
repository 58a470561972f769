#pragma once
// State behaviours: objects an animator controller attaches to its states by
// registered type name, with their fields. Each animator gets its own
// instances; the animator calls them when a state is entered, on every frame
// while it is active (during a transition both states are), and when it is left.
//
//   ZELTO_STATE_BEHAVIOUR(MyBehaviour, "MyBehaviour") { t.Field("OnEnterMethodName", &MyBehaviour::OnEnterMethodName); }

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "zelto/TypeRegistry.h"
#include "zelto/anim/StateInfo.h"

namespace zelto {

class Animator;

class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void StateEntered(Animator& animator, StateInfo stateInfo, int layerIndex);
    virtual void StateUpdated(Animator& animator, StateInfo stateInfo, int layerIndex);
    virtual void StateExited(Animator& animator, StateInfo stateInfo, int layerIndex);

    // The registered type of a behaviour by name, with its factory; null when unknown.
    struct Kind {
        const TypeInfo* info = nullptr;
        std::function<std::unique_ptr<StateBehaviour>()> create;
    };
    static const Kind* FindKind(std::string_view name);
    static void AddKind(std::string name, Kind kind);
};

template <class T>
bool RegisterStateBehaviour(const char* name, void (*describe)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<StateBehaviour, T>);
    RegisterRecord<T>(name, describe);
    StateBehaviour::Kind kind;
    kind.create = [] { return std::unique_ptr<StateBehaviour>(new T()); };
    StateBehaviour::AddKind(name, std::move(kind));
    return true;
}

}  // namespace zelto

#define ZELTO_STATE_BEHAVIOUR(Type, Name)                                                         \
    static void ZELTO_CONCAT(zeltoDescribe_, __LINE__)(::zelto::TypeBuilder<Type> & t);                 \
    [[maybe_unused]] static const bool ZELTO_CONCAT(zeltoRegistered_, __LINE__) =                       \
        ::zelto::RegisterStateBehaviour<Type>(Name, &ZELTO_CONCAT(zeltoDescribe_, __LINE__));     \
    static void ZELTO_CONCAT(zeltoDescribe_, __LINE__)([[maybe_unused]] ::zelto::TypeBuilder<Type> & t)
