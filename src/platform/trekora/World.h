#pragma once
// The AR world: what the engine knows of its surroundings. Anchor support
// and the illumination estimate come from the session; the observers are
// those registered with the engine.

#include <vector>

#include "trekora/ArTypes.h"
#include "trekora/ObserverBehaviour.h"

namespace trekora {

class ArEngine;

class World {
public:
    explicit World(ArEngine& engine) : mEngine(&engine) {}

    bool AnchorsSupported() const { return mAnchorsSupported; }
    const IlluminationData& GetIlluminationData() const { return mIllumination; }

    // Every live observer of type T registered with the engine, enabled or not.
    template <class T>
    std::vector<T*> GetObserverBehaviours() const {
        std::vector<T*> out;
        for (ObserverBehaviour* o : AllObservers())
            if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
        return out;
    }
    std::vector<ObserverBehaviour*> AllObservers() const;

    // How many image-based targets (images, Codetags) are tracked at once.
    int GetMaximumSimultaneousImageTargets() const { return mMaxImages; }
    void SetMaximumSimultaneousImageTargets(int count) { mMaxImages = count < 0 ? 0 : count; }

    // --- set by the engine and its session ---
    void SetAnchorsSupported(bool supported) { mAnchorsSupported = supported; }
    void SetIllumination(const IlluminationData& data) { mIllumination = data; }

private:
    ArEngine* mEngine;
    bool mAnchorsSupported = true;
    IlluminationData mIllumination;
    int mMaxImages = 4;
};

}  // namespace trekora
