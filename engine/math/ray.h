#pragma once

#include "engine/math/vec3.h"

namespace engine {

// A half line: from origin along direction (unit length when made by the engine).
struct Ray {
    Vec3 origin;
    Vec3 direction = Vec3::forward();

    // The point distance units along the ray.
    [[nodiscard]] constexpr Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
