#pragma once

#include <cstdint>

namespace engine {

// A 32-bit integer finaliser: every input bit moves about half of the output's. Seeded pictures
// and scatters hash with it rather than draw from a random stream, so their results depend on
// where a thing is, never on how many numbers were drawn before.
constexpr std::uint32_t MixBits(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

}  // namespace engine
