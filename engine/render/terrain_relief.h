#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// A rectangle of ground kept level (height 0): firing positions, roads, the fields the enemy
// drives over and the lines between them, so the relief never changes where anything stands
// or what it can see there.
struct TerrainFlat {
    float x = 0, z = 0;
    float halfX = 0, halfZ = 0;
};

// The ground's height everywhere, from a handful of numbers in data: rolling waves of value
// noise `relief` metres high at most, the longest `wavelength` metres across, rising by a
// further `rise` metres over the first `riseDistance` metres away from the flats, and growing
// out of level ground over `margin` metres beside them. Only integer hashing, products, sums
// and square roots go into it, so every platform computes the same heights bit for bit.
struct TerrainRelief {
    float size = 800;      // a square, centred on the object
    int cells = 100;       // per side
    float relief = 0;
    float wavelength = 160;
    std::uint32_t seed = 1;
    float rise = 0;
    float riseDistance = 200;
    float margin = 40;
    std::vector<TerrainFlat> flats;

    [[nodiscard]] float HeightAt(float x, float z) const;
    // How far (x, z) lies outside the nearest flat: 0 inside one, very far without any.
    [[nodiscard]] float DistanceFromFlats(float x, float z) const;
};

}  // namespace engine
