#include "zelto/anim/StateBehaviour.h"

#include <unordered_map>

namespace zelto {

// The base versions do nothing, so a behaviour overrides only the steps it needs.
void StateBehaviour::StateEntered(Animator&, StateInfo, int) {}
void StateBehaviour::StateUpdated(Animator&, StateInfo, int) {}
void StateBehaviour::StateExited(Animator&, StateInfo, int) {}

namespace {
std::unordered_map<std::string, StateBehaviour::Kind>& Kinds() {
    static std::unordered_map<std::string, StateBehaviour::Kind> kinds;
    return kinds;
}
}  // namespace

const StateBehaviour::Kind* StateBehaviour::FindKind(std::string_view name) {
    auto& k = Kinds();
    auto it = k.find(std::string(name));
    if (it == k.end()) return nullptr;
    // The record's type info is looked up on use: registration order across files is unknown.
    if (!it->second.info) it->second.info = TypeRegistry::Instance().Find(name);
    return &it->second;
}

void StateBehaviour::AddKind(std::string name, Kind kind) { Kinds()[std::move(name)] = std::move(kind); }

}  // namespace zelto
