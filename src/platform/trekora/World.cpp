#include "trekora/World.h"

#include "trekora/ArEngine.h"
#include "trekora/CodetagBehaviour.h"

namespace trekora {

std::vector<Observer*> World::AllObservers() const {
    std::vector<Observer*> out;
    for (const auto& ref : mEngine->observers())
        if (Observer* o = ref.get()) out.push_back(o);
    return out;
}

void World::SetMaxImageTargets(int count) {
    const int limit = count < 0 ? 0 : count;
    if (limit == mMaxImages) return;
    mMaxImages = limit;
    mEngine->player().ImageLimitChanged();
}

std::vector<CodetagBehaviour*> World::TrackedCodetags() const {
    std::vector<CodetagBehaviour*> out;
    TrackedCodetags(out);
    return out;
}

void World::TrackedCodetags(std::vector<CodetagBehaviour*>& out) const {
    out.clear();
    for (const auto& ref : mEngine->observers()) {
        auto* c = dynamic_cast<CodetagBehaviour*>(ref.get());
        if (c && c->isInstance() && c->targetStatus().Status != Status::NO_POSE) out.push_back(c);
    }
}

}  // namespace trekora
