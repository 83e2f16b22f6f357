#pragma once

#include <cstdint>

namespace engine {

// The shared uniform random source. Unseeded it starts from the system's entropy; only tests and
// `--seed` seed it, so a headless run with a fixed frame time repeats exactly.
class Random {
public:
    static void Seed(uint64_t seed);
    // A float in [0, 1], both ends included.
    static float Value();
    // A float in [a, b], both ends included.
    static float Range(float a, float b);
    // An integer in [0, n); 0 when n <= 0.
    static int Index(int n);
    // An integer in [min, max); min when max <= min.
    static int Range(int min, int max);
};

}  // namespace engine
