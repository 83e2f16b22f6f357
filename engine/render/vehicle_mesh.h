#pragma once

#include "engine/render/mesh_data.h"

namespace engine {

// A car's cabin as a frame round open windows, centred in a box of `size`: door panels, the
// dashboard and the back panel up to the `sill` (a share of the height), pillars at the front,
// the middle and the back of each side, and the roof, whose face is `roof` (narrowed and pulled
// in like a hull's top). `pillar` is the panels' and pillars' thickness. From the seat inside,
// the panels show their inner faces and the windows show what is outside.
[[nodiscard]] MeshData CabinMesh(Float3 size, float sill, HullFace roof, float pillar);

// A wheel along y (turn it to stand upright): a tyre of `radius` and `width` with `treads`
// blocks round its face, a hub standing out on both sides and five wheel nuts on each, so the
// wheel's turning shows.
[[nodiscard]] MeshData WheelMesh(float radius, float width, int treads, int segments);

}  // namespace engine
