// The engine's one random source: a service holding a Random, so two engines
// in one process draw independently and a seeded run repeats exactly.

#include <memory>

#include "zelto/Engine.h"
#include "zelto/Math.h"

namespace zelto {

Random& Random::Of(Engine& engine) {
    if (Random* existing = engine.Get<Random>()) return *existing;
    return Install(engine, DEFAULT_SEED);
}

Random& Random::Install(Engine& engine, uint32_t seed) { return engine.Set(std::make_shared<Random>(seed)); }

}  // namespace zelto
