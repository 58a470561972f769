#include "trekora/World.h"

#include "trekora/ArEngine.h"

namespace trekora {

std::vector<Observer*> World::AllObservers() const {
    std::vector<Observer*> out;
    for (const auto& ref : mEngine->observers())
        if (Observer* o = ref.get()) out.push_back(o);
    return out;
}

}  // namespace trekora
