#include "engine/render/frustum.h"

#include <cmath>

namespace engine {

Aabb TransformBounds(const Aabb& local, const Mat4& m) {
    // The centre moves; the half-extents grow by the absolute values of the matrix.
    const Float3 c{(local.min.x + local.max.x) / 2, (local.min.y + local.max.y) / 2,
                   (local.min.z + local.max.z) / 2};
    const Float3 e{(local.max.x - local.min.x) / 2, (local.max.y - local.min.y) / 2,
                   (local.max.z - local.min.z) / 2};
    const Vec4f wc = m.TransformPoint(c.x, c.y, c.z);
    float we[3];
    for (int row = 0; row < 3; ++row) {
        we[row] = std::fabs(m.at(row, 0)) * e.x + std::fabs(m.at(row, 1)) * e.y +
                  std::fabs(m.at(row, 2)) * e.z;
    }
    return {{wc.x - we[0], wc.y - we[1], wc.z - we[2]}, {wc.x + we[0], wc.y + we[1], wc.z + we[2]}};
}

Frustum::Frustum(const Mat4& vp) {
    // A clip-space point is inside when -w <= x, y, z <= w: each bound is the fourth row
    // plus or minus one of the others.
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k) {
            _planes[i * 2][k] = vp.at(3, k) + vp.at(i, k);
            _planes[i * 2 + 1][k] = vp.at(3, k) - vp.at(i, k);
        }
    }
}

bool Frustum::Intersects(const Aabb& b) const {
    for (const auto& p : _planes) {
        // The box corner furthest along the plane's normal.
        const float x = p[0] >= 0 ? b.max.x : b.min.x;
        const float y = p[1] >= 0 ? b.max.y : b.min.y;
        const float z = p[2] >= 0 ? b.max.z : b.min.z;
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) return false;
    }
    return true;
}

}  // namespace engine
