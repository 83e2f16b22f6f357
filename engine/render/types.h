#pragma once

#include <cstdint>

namespace engine {

struct Float2 {
    float x = 0.0f, y = 0.0f;
};

struct Float3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A quaternion (x, y, z, w) or any four floats.
struct Float4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// Linear RGBA, 0..1.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

// Axis-aligned box.
struct Aabb {
    Float3 min;
    Float3 max;
};

}  // namespace engine
