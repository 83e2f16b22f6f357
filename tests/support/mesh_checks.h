#pragma once

// Checks on built meshes: which triangles wind against their normals, and what a ray meets.

#include "engine/render/mesh_data.h"

#include <cmath>
#include <cstddef>
#include <optional>

namespace testing_support {

// Triangles whose winding (cross(b - a, c - a)) points away from their first vertex's normal:
// such a face is culled where it should show, and shows where it should be culled. Slivers
// without area are not counted, and every normal must be of unit length.
[[nodiscard]] inline int InwardFacing(const engine::MeshData& mesh) {
    int inward = 0;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const engine::Float3 a = mesh.positions[mesh.indices[i]], b = mesh.positions[mesh.indices[i + 1]],
                             c = mesh.positions[mesh.indices[i + 2]], n = mesh.normals[mesh.indices[i]];
        const engine::Float3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
        const engine::Float3 w{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const float area = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (std::fabs(length - 1) > 1e-3f) ++inward;
        else if (area > 1e-7f && (w.x * n.x + w.y * n.y + w.z * n.z) / area < 0.2f) ++inward;
    }
    return inward;
}

// What a ray from `from` along `dir` meets first.
struct RayMeet {
    float distance;
    // The face met turns toward the ray's origin (it is drawn, not culled, from there).
    bool facing;
};

[[nodiscard]] inline std::optional<RayMeet> FirstMeet(const engine::MeshData& mesh, engine::Float3 from, engine::Float3 dir) {
    std::optional<RayMeet> best;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const engine::Float3 a = mesh.positions[mesh.indices[i]], b = mesh.positions[mesh.indices[i + 1]],
                             c = mesh.positions[mesh.indices[i + 2]];
        const engine::Float3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
        const engine::Float3 p{dir.y * e2.z - dir.z * e2.y, dir.z * e2.x - dir.x * e2.z, dir.x * e2.y - dir.y * e2.x};
        const float det = e1.x * p.x + e1.y * p.y + e1.z * p.z;
        if (std::fabs(det) < 1e-9f) continue;
        const engine::Float3 s{from.x - a.x, from.y - a.y, from.z - a.z};
        const float u = (s.x * p.x + s.y * p.y + s.z * p.z) / det;
        if (u < 0 || u > 1) continue;
        const engine::Float3 q{s.y * e1.z - s.z * e1.y, s.z * e1.x - s.x * e1.z, s.x * e1.y - s.y * e1.x};
        const float v = (dir.x * q.x + dir.y * q.y + dir.z * q.z) / det;
        if (v < 0 || u + v > 1) continue;
        const float t = (e2.x * q.x + e2.y * q.y + e2.z * q.z) / det;
        if (t <= 0 || (best && best->distance <= t)) continue;
        const engine::Float3 w{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        best = RayMeet{t, w.x * dir.x + w.y * dir.y + w.z * dir.z < 0};
    }
    return best;
}

}  // namespace testing_support
