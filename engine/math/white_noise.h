#pragma once

#include <cstdint>

namespace engine {

// A seeded white-noise source of its own (xorshift64*), for sound made from numbers: the same
// seed gives the same stream on every run and machine, and it never touches the game's shared
// random stream, so synthesising a sound cannot change what the simulation draws.
class WhiteNoise {
public:
    explicit WhiteNoise(uint64_t seed) : _state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // Uniform in [-1, 1).
    float White() {
        _state ^= _state >> 12;
        _state ^= _state << 25;
        _state ^= _state >> 27;
        const uint64_t r = _state * 0x2545F4914F6CDD1Dull;
        return static_cast<float>((r >> 40) * (2.0 / 16777216.0) - 1.0);
    }
    // Uniform in [0, 1).
    float Unit() { return 0.5f * (White() + 1.0f); }

private:
    uint64_t _state;
};

}  // namespace engine
