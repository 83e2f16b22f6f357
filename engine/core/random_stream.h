#pragma once

#include <cstdint>
#include <random>

namespace engine {

// A uniform random source of its own: the same seed gives the same draws whatever else has drawn
// from the shared source, so content placed by it looks the same on every run.
class RandomStream {
public:
    RandomStream() = default;
    explicit RandomStream(uint64_t seed) : _gen(seed) {}

    void Seed(uint64_t seed) { _gen.seed(seed); }
    // A float in [0, 1], both ends included.
    float Value();
    // A float in [a, b], both ends included.
    float Range(float a, float b);
    // An integer in [min, max); min when max <= min.
    int Range(int min, int max);

private:
    std::mt19937_64 _gen{std::random_device{}()};
};

}  // namespace engine
