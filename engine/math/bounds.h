#pragma once

#include "engine/math/vec3.h"

namespace engine {

// An axis-aligned box in world or local space, kept as centre and half size (what game code
// reads: a renderer's or collider's world bounds).
struct Bounds {
    Vec3 center;
    Vec3 extents;  // half the size

    [[nodiscard]] static constexpr Bounds FromMinMax(Vec3 min, Vec3 max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }
    [[nodiscard]] constexpr Vec3 min() const { return center - extents; }
    [[nodiscard]] constexpr Vec3 max() const { return center + extents; }
    [[nodiscard]] constexpr Vec3 size() const { return extents * 2.0f; }
    [[nodiscard]] constexpr bool Contains(Vec3 p) const {
        const Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    [[nodiscard]] constexpr bool Intersects(const Bounds& o) const {
        const Vec3 a = min(), b = max(), c = o.min(), d = o.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    // Grows the box to take in the point.
    constexpr void Encapsulate(Vec3 p) { *this = FromMinMax(Vec3::Min(min(), p), Vec3::Max(max(), p)); }
};

}  // namespace engine
