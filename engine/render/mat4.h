#pragma once

// The renderer's own small matrix type, so this layer needs nothing from the math module.
// Storage is column-major (m[column * 4 + row]), as GL expects. The engine's world is
// left-handed (x right, y up, z forward, a camera looks along +z); only Perspective() knows
// about GL's clip space.

namespace engine {

struct Vec4f {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    [[nodiscard]] static Mat4 Identity() { return {}; }
    [[nodiscard]] static Mat4 Translation(float x, float y, float z);
    [[nodiscard]] static Mat4 Scale(float x, float y, float z);
    // Rotation from a unit quaternion (x, y, z, w).
    [[nodiscard]] static Mat4 Rotation(float qx, float qy, float qz, float qw);
    // Translation * rotation * scale: an object's model matrix.
    [[nodiscard]] static Mat4 Pose(float px, float py, float pz, float qx, float qy, float qz, float qw,
                                   float sx = 1.0f, float sy = 1.0f, float sz = 1.0f);
    // Inverse of the rigid pose (no scale): a camera's view matrix.
    [[nodiscard]] static Mat4 InversePose(float px, float py, float pz, float qx, float qy, float qz,
                                          float qw);
    // Left-handed view space (looking along +z) to GL clip space (depth -1 at near, +1 at far).
    [[nodiscard]] static Mat4 Perspective(float fovYDegrees, float aspect, float nearPlane,
                                          float farPlane);

    [[nodiscard]] float& at(int row, int column) { return m[column * 4 + row]; }
    [[nodiscard]] float at(int row, int column) const { return m[column * 4 + row]; }

    [[nodiscard]] Mat4 operator*(const Mat4& other) const;
    [[nodiscard]] Vec4f operator*(const Vec4f& v) const;
    // Transforms a point (w = 1) and drops w: use for affine matrices only.
    [[nodiscard]] Vec4f TransformPoint(float x, float y, float z) const;
};

}  // namespace engine
