/*
 * Computes ground height at a point by summing octaves of hashed lattice noise, then scaling the
 * sum by how far the point lies from the nearest flat. HeightAt asks DistanceFromFlats first and
 * returns before any noise work when the point is on level ground. Nothing is stored between
 * calls, so equal fields and coordinates give equal heights in any order of calls.
 */
#include "engine/render/terrain_relief.h"

#include "engine/math/bit_mix.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr int kOctaves = 4;

// A lattice value in [0, 1] for one corner of one octave.
float Corner(std::int32_t ix, std::int32_t iz, std::uint32_t seed, std::uint32_t octave) {
    // Unsigned products wrap, so negative lattice coordinates hash without signed overflow.
    const std::uint32_t h = MixBits(static_cast<std::uint32_t>(ix) * 0x8da6b343u ^ static_cast<std::uint32_t>(iz) * 0xd8163841u ^
                                    seed * 0xcb1ab31fu ^ (octave + 1) * 0x9e3779b9u);
    // The 24 bits kept fit a float exactly, so the result stays below 1.
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// Eased, so the slope is continuous across the lattice's cells and no crease shows in the light.
float Ease(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

float Smooth(float edge, float v) {
    // A zero edge becomes a hard step instead of a division by zero.
    if (!(edge > 0)) return v > 0 ? 1.0f : 0.0f;
    const float t = std::clamp(v / edge, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

float Noise(float x, float z, std::uint32_t seed, std::uint32_t octave) {
    const float fx = std::floor(x), fz = std::floor(z);
    // Floored before the cast, which truncates towards zero: -0.5 belongs to cell -1, with 0.5 as
    // its fraction.
    const auto ix = static_cast<std::int32_t>(fx), iz = static_cast<std::int32_t>(fz);
    const float tx = Ease(x - fx), tz = Ease(z - fz);
    const float a = Corner(ix, iz, seed, octave), b = Corner(ix + 1, iz, seed, octave);
    const float c = Corner(ix, iz + 1, seed, octave), d = Corner(ix + 1, iz + 1, seed, octave);
    const float near = a + (b - a) * tx, far = c + (d - c) * tx;
    return near + (far - near) * tz;
}

}  // namespace

float TerrainRelief::DistanceFromFlats(float x, float z) const {
    float best = std::numeric_limits<float>::max();
    for (const TerrainFlat& f : flats) {
        const float dx = std::max(0.0f, std::fabs(x - f.x) - f.halfX);
        const float dz = std::max(0.0f, std::fabs(z - f.z) - f.halfZ);
        best = std::min(best, std::sqrt(dx * dx + dz * dz));
    }
    return best;
}

float TerrainRelief::HeightAt(float x, float z) const {
    const float away = DistanceFromFlats(x, z);
    if (away <= 0) return 0.0f;
    float waves = 0, amplitude = 1, total = 0;
    float frequency = wavelength > 0 ? 1.0f / wavelength : 0.0f;
    for (int o = 0; o < kOctaves; ++o) {
        waves += amplitude * Noise(x * frequency, z * frequency, seed, static_cast<std::uint32_t>(o));
        total += amplitude;
        amplitude *= 0.5f;
        frequency *= 2.03f;
    }
    // Mostly swells, with a few hollows below the level ground.
    const float shape = waves / total - 0.3f;
    // With relief 10 the waves span -3 to 7, before rise is added.
    return Smooth(margin, away) * relief * shape + rise * Smooth(riseDistance, away);
}

}  // namespace engine
