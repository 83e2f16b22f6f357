#include "engine/core/random_stream.h"

namespace engine {

float RandomStream::Value() {
    // 2^24 + 1 evenly spaced values, so 0 and 1 are both reachable.
    constexpr uint64_t kSteps = 1u << 24;
    std::uniform_int_distribution<uint64_t> d(0, kSteps);
    return static_cast<float>(static_cast<double>(d(_gen)) / static_cast<double>(kSteps));
}

float RandomStream::Range(float a, float b) { return a + (b - a) * Value(); }

int RandomStream::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(_gen);
}

}  // namespace engine
