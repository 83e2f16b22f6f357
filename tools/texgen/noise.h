#pragma once

// The generator's randomness: integer hashing only, so the pictures never depend on a library's
// random distributions, and smooth noise on lattices that wrap, so a picture can repeat.

#include "engine/math/bit_mix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace texgen {

inline std::uint32_t Mix(std::uint32_t x) { return engine::MixBits(x); }

inline float Unit(std::uint32_t h) { return static_cast<float>(h >> 8) / 16777216.0f; }

class Stream {
public:
    explicit Stream(std::uint32_t seed) : _state(Mix(seed ^ 0x9e3779b9u)) {}
    float Next() {
        _state = Mix(_state + 0x6d2b79f5u);
        return Unit(_state);
    }

private:
    std::uint32_t _state;
};

// Smooth noise over a lattice of `period` cells a side that wraps, so it repeats with the picture.
inline float Lattice(std::uint32_t seed, int period, float x, float y) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = x - fx, ty = y - fy;
    const float ux = tx * tx * (3 - 2 * tx), uy = ty * ty * (3 - 2 * ty);
    const auto at = [&](int i, int j) {
        const auto wi = static_cast<std::uint32_t>(((i % period) + period) % period);
        const auto wj = static_cast<std::uint32_t>(((j % period) + period) % period);
        return Unit(Mix(seed ^ Mix(wi * 73856093u ^ Mix(wj * 19349663u))));
    };
    const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return (a + (b - a) * ux) + ((c + (d - c) * ux) - (a + (b - a) * ux)) * uy;
}

// Octaves from `cells` across the picture up, each half as strong; 0..1.
inline float Fractal(std::uint32_t seed, int cells, int octaves, float u, float v) {
    float sum = 0, weight = 0, amplitude = 1;
    for (int o = 0; o < octaves; ++o) {
        const int period = cells << o;
        sum += amplitude * Lattice(seed + static_cast<std::uint32_t>(o) * 101u, period, u * period, v * period);
        weight += amplitude;
        amplitude *= 0.5f;
    }
    return sum / weight;
}

inline float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

inline float DistanceToSegment(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
    return std::hypot(px - (ax + dx * t), py - (ay + dy * t));
}

}  // namespace texgen
