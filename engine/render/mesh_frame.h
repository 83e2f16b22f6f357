#pragma once

// Pieces for meshes put together from simple solids (figures, cabins, wheels): rigid frames to
// place a solid with, and the copy of a solid into a mesh through such a frame. Every frame is a
// proper rotation, so copied solids keep their outward winding.

#include "engine/render/mesh_data.h"

#include <cmath>
#include <cstdint>

namespace engine::mesh_frame {

inline Float3 Add(Float3 a, Float3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Float3 Sub(Float3 a, Float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Float3 Scaled(Float3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Float3 Cross(Float3 a, Float3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Float3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
inline Float3 Unit(Float3 a) {
    const float l = Length(a);
    return l > 0 ? Scaled(a, 1.0f / l) : Float3{0, 1, 0};
}

// A rigid frame: its axes in the parent's space (a rotation) and where its origin sits.
struct Frame {
    Float3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Float3 origin;

    [[nodiscard]] Float3 Turn(Float3 v) const { return Add(Add(Scaled(x, v.x), Scaled(y, v.y)), Scaled(z, v.z)); }
    [[nodiscard]] Float3 Place(Float3 p) const { return Add(origin, Turn(p)); }
    // This frame's child `inner`, as a frame of this frame's parent.
    [[nodiscard]] Frame Then(const Frame& inner) const { return {Turn(inner.x), Turn(inner.y), Turn(inner.z), Place(inner.origin)}; }
};

// A frame at `origin` whose up axis is tipped forward (toward +z) by `degrees`.
inline Frame Pitch(float degrees, Float3 origin = {}) {
    const float r = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {{1, 0, 0}, {0, c, s}, {0, -s, c}, origin};
}

// A frame at `origin` turned about the forward axis by `degrees` (up toward +x).
inline Frame Roll(float degrees, Float3 origin = {}) {
    const float r = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {{c, -s, 0}, {s, c, 0}, {0, 0, 1}, origin};
}

// A frame half-way from `from` to `to` whose up axis runs along that line: a box of that
// height placed with it joins the two points.
inline Frame Between(Float3 from, Float3 to) {
    const Float3 y = Unit(Sub(to, from));
    const Float3 side = std::fabs(y.z) < 0.9f ? Float3{0, 0, 1} : Float3{1, 0, 0};
    const Float3 x = Unit(Cross(y, side));
    return {x, y, Cross(x, y), Scaled(Add(from, to), 0.5f)};
}

// Appends `solid` to `into` through `frame`.
inline void Append(MeshData& into, const MeshData& solid, const Frame& frame) {
    const auto base = static_cast<std::uint32_t>(into.positions.size());
    for (std::size_t i = 0; i < solid.positions.size(); ++i) {
        into.positions.push_back(frame.Place(solid.positions[i]));
        into.normals.push_back(frame.Turn(solid.normals[i]));
        into.uvs.push_back(solid.uvs[i]);
    }
    for (const std::uint32_t index : solid.indices) into.indices.push_back(base + index);
}

}  // namespace engine::mesh_frame
