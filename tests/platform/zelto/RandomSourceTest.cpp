// The engine's random source: one per engine, seeded, so a run repeats.

#include <gtest/gtest.h>

#include <vector>

#include "zelto/Engine.h"
#include "zelto/Math.h"

using namespace zelto;

namespace {

std::vector<int> Draw(Random& r, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(r.Range(0, 1000000));
    return out;
}

TEST(RandomSource, EachEngineHasItsOwnSeededSource) {
    Engine a, b;
    Random& first = Random::Of(a);
    EXPECT_EQ(&Random::Of(a), &first) << "one source per engine";
    EXPECT_EQ(first.seed(), Random::DEFAULT_SEED) << "an engine nobody seeded starts with the default";
    EXPECT_EQ(Draw(first, 5), Draw(Random::Of(b), 5));

    // Draws from one engine leave the other's sequence where it was.
    Random::Install(a, 42);
    Random::Install(b, 42);
    EXPECT_EQ(Random::Of(a).seed(), 42u);
    const std::vector<int> fromA = Draw(Random::Of(a), 10);
    Draw(Random::Of(a), 10);
    EXPECT_EQ(Draw(Random::Of(b), 10), fromA);

    Random::Install(b, 43);
    EXPECT_NE(Draw(Random::Of(b), 10), fromA) << "another seed, another sequence";
    Random::Of(b).Reseed(42);
    EXPECT_EQ(Random::Of(b).seed(), 42u);
    EXPECT_EQ(Draw(Random::Of(b), 10), fromA);
}

}  // namespace
