#pragma once

#include "engine/render/mat4.h"
#include "engine/render/types.h"

namespace engine {

// World box around a local box moved by an affine matrix (rotation makes it grow).
[[nodiscard]] Aabb TransformBounds(const Aabb& local, const Mat4& model);

// The six clip planes of a view-projection matrix, for culling boxes.
class Frustum {
public:
    explicit Frustum(const Mat4& viewProjection);
    // False only when the box is wholly outside one plane (a few boxes near corners pass).
    [[nodiscard]] bool Intersects(const Aabb& box) const;

private:
    // (a, b, c, d) with a*x + b*y + c*z + d >= 0 on the inside.
    float _planes[6][4];
};

}  // namespace engine
