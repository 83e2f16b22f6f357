// The shared random source draws its numbers by its own algorithm, so a seed gives the same
// run with any standard library; on this one (GCC's) it must give exactly what the standard
// distributions gave, so every seeded run recorded so far stays the same.

#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>

namespace engine {
namespace {

TEST(RandomSource, DrawsWhatGccsDistributionsDrawForTheSameSeed) {
    for (const uint64_t seed : {uint64_t{1}, uint64_t{42}, uint64_t{0xdeadbeefcafe}}) {
        Random::Seed(seed);
        std::mt19937_64 reference(seed);
        const struct {
            int min, max;
        } ranges[] = {{0, 1}, {0, 2}, {-5, 5}, {0, 7}, {3, 1000}, {INT_MIN, INT_MAX}, {-1, INT_MAX}, {0, 1 << 30}};
        for (int round = 0; round < 200; ++round) {
            std::uniform_int_distribution<uint64_t> steps(0, 1u << 24);
            const float expected = static_cast<float>(static_cast<double>(steps(reference)) / static_cast<double>(1u << 24));
            ASSERT_EQ(Random::Value(), expected) << "seed " << seed << " round " << round;
            for (const auto& r : ranges) {
                std::uniform_int_distribution<int> d(r.min, r.max - 1);
                ASSERT_EQ(Random::Range(r.min, r.max), d(reference)) << r.min << ".." << r.max << " seed " << seed;
            }
        }
    }
}

TEST(RandomSource, StaysInsideItsRange) {
    Random::Seed(7);
    for (int i = 0; i < 10000; ++i) {
        const int v = Random::Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        const float f = Random::Value();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
}

}  // namespace
}  // namespace engine
