/*
 * Draws every value from one shared generator, so a seeded run repeats only if the calls come in
 * the same order.
 */
#include "engine/core/random.h"

#include <random>

namespace engine {
namespace {

std::mt19937_64& Generator() {
    static std::mt19937_64 gen{std::random_device{}()};
    return gen;
}

}  // namespace

void Random::Seed(uint64_t seed) { Generator().seed(seed); }

float Random::Value() {
    // 2^24 + 1 evenly spaced values, so 0 and 1 are both reachable.
    constexpr uint64_t kSteps = 1u << 24;
    std::uniform_int_distribution<uint64_t> d(0, kSteps);
    return static_cast<float>(static_cast<double>(d(Generator())) / static_cast<double>(kSteps));
}

float Random::Range(float a, float b) { return a + (b - a) * Value(); }

int Random::Index(int n) { return Range(0, n); }

int Random::Range(int min, int max) {
    // An empty range returns without using up a draw. Otherwise the distribution includes both
    // ends, hence max - 1: Range(0, 3) gives 0, 1 or 2.
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Generator());
}

}  // namespace engine
