#pragma once
// The AR world: what the engine knows of its surroundings. Anchor support
// and the illumination estimate come from the session; the observers are
// those registered with the engine.

#include <vector>

#include "trekora/ArTypes.h"
#include "trekora/Observer.h"

namespace trekora {

class ArEngine;
class CodetagBehaviour;

class World {
public:
    explicit World(ArEngine& engine) : mEngine(&engine) {}

    bool anchorsSupported() const { return mAnchorsSupported; }
    const LightEstimate& illumination() const { return mIllumination; }

    // Every live observer of type T registered with the engine, enabled or not.
    template <class T>
    std::vector<T*> ObserversOfType() const {
        std::vector<T*> out;
        for (Observer* o : AllObservers())
            if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
        return out;
    }
    std::vector<Observer*> AllObservers() const;

    // How many image-based targets (images, Codetag instances) are tracked at
    // once. Beyond it the session player reports no pose for the targets that
    // came last; a raised limit lets waiting ones in at once.
    int maxImageTargets() const { return mMaxImages; }
    void SetMaxImageTargets(int count);

    // The Codetag instances the engine tracks now (status other than no
    // pose), in the engine's order: the order they registered in.
    std::vector<CodetagBehaviour*> TrackedCodetags() const;
    // The same into a list the caller keeps, so a per-frame caller allocates nothing.
    void TrackedCodetags(std::vector<CodetagBehaviour*>& out) const;

    // --- set by the engine and its session ---
    void SetAnchorsSupported(bool supported) { mAnchorsSupported = supported; }
    void SetIllumination(const LightEstimate& data) { mIllumination = data; }

private:
    ArEngine* mEngine;
    bool mAnchorsSupported = true;
    LightEstimate mIllumination;
    int mMaxImages = 4;
};

}  // namespace trekora
