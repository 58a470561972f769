#include "zelto/anim/StateMachineBehaviour.h"

#include <unordered_map>

namespace zelto {

// The engine's own versions do nothing.
void StateMachineBehaviour::OnStateEnter(Animator&, AnimatorStateInfo, int) {}
void StateMachineBehaviour::OnStateUpdate(Animator&, AnimatorStateInfo, int) {}
void StateMachineBehaviour::OnStateExit(Animator&, AnimatorStateInfo, int) {}

namespace {
std::unordered_map<std::string, StateMachineBehaviour::Kind>& Kinds() {
    static std::unordered_map<std::string, StateMachineBehaviour::Kind> kinds;
    return kinds;
}
}  // namespace

const StateMachineBehaviour::Kind* StateMachineBehaviour::FindKind(std::string_view name) {
    auto& k = Kinds();
    auto it = k.find(std::string(name));
    if (it == k.end()) return nullptr;
    // The record's type info is looked up on use: registration order across files is unknown.
    if (!it->second.info) it->second.info = TypeRegistry::Instance().Find(name);
    return &it->second;
}

void StateMachineBehaviour::AddKind(std::string name, Kind kind) { Kinds()[std::move(name)] = std::move(kind); }

}  // namespace zelto
