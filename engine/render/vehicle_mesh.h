#pragma once

#include "engine/render/mesh_data.h"

#include <cstdint>

namespace engine {

// A car's cabin as a frame round open windows, centred in a box of `size`: door panels, the
// dashboard and the back panel up to the `sill` (a share of the height), pillars at the front,
// the middle and the back of each side, and the roof, whose face is `roof` (narrowed and pulled
// in like a hull's top). `pillar` is the panels' and pillars' thickness. From the seat inside,
// the panels show their inner faces and the windows show what is outside.
[[nodiscard]] MeshData CabinMesh(Float3 size, float sill, HullFace roof, float pillar);

// A ruined wall centred in a box of `size` (its length along x, its thickness along z): columns
// about half a metre wide whose tops are broken off at seeded heights down to `broken` (a share
// of the height) below the full one, and here and there an empty window between sill and lintel.
// The same seed always gives the same wall.
[[nodiscard]] MeshData RuinMesh(Float3 size, float broken, std::uint32_t seed);

// A wheel along y (turn it to stand upright): a tyre of `radius` and `width` with `treads`
// blocks round its face, a hub standing out on both sides and five wheel nuts on each, so the
// wheel's turning shows.
[[nodiscard]] MeshData WheelMesh(float radius, float width, int treads, int segments);

}  // namespace engine
