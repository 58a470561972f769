#include "trekora/World.h"

#include "trekora/ArEngine.h"

namespace trekora {

std::vector<ObserverBehaviour*> World::AllObservers() const {
    std::vector<ObserverBehaviour*> out;
    for (const auto& ref : mEngine->observers())
        if (ObserverBehaviour* o = ref.get()) out.push_back(o);
    return out;
}

}  // namespace trekora
