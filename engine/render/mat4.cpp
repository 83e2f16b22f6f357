/*
 * Builds and multiplies the matrices that carry points from object to world, view and clip space.
 * Builders start from the identity and overwrite only the cells they need. Vectors are columns, so
 * in a * b the right-hand matrix acts first, which is why callers write projection * view.
 */
#include "engine/render/mat4.h"

#include <cmath>

namespace engine {

Mat4 Mat4::Translation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4 Mat4::Scale(float x, float y, float z) {
    Mat4 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

// Expects a unit quaternion; any other length distorts the result. A quarter turn about y, (0,
// 0.707, 0, 0.707), gives column 2 = (1, 0, 0), so forward +z turns to +x.
Mat4 Mat4::Rotation(float qx, float qy, float qz, float qw) {
    const float xx = qx * qx, yy = qy * qy, zz = qz * qz;
    const float xy = qx * qy, xz = qx * qz, yz = qy * qz;
    const float wx = qw * qx, wy = qw * qy, wz = qw * qz;
    Mat4 r;
    r.at(0, 0) = 1 - 2 * (yy + zz);
    r.at(0, 1) = 2 * (xy - wz);
    r.at(0, 2) = 2 * (xz + wy);
    r.at(1, 0) = 2 * (xy + wz);
    r.at(1, 1) = 1 - 2 * (xx + zz);
    r.at(1, 2) = 2 * (yz - wx);
    r.at(2, 0) = 2 * (xz - wy);
    r.at(2, 1) = 2 * (yz + wx);
    r.at(2, 2) = 1 - 2 * (xx + yy);
    return r;
}

Mat4 Mat4::Pose(float px, float py, float pz, float qx, float qy, float qz, float qw, float sx,
                float sy, float sz) {
    Mat4 r = Rotation(qx, qy, qz, qw);
    for (int row = 0; row < 3; ++row) {
        // Scaling columns rather than rows applies the scale before the rotation, along the
        // object's own axes.
        r.at(row, 0) *= sx;
        r.at(row, 1) *= sy;
        r.at(row, 2) *= sz;
    }
    r.m[12] = px;
    r.m[13] = py;
    r.m[14] = pz;
    return r;
}

Mat4 Mat4::InversePose(float px, float py, float pz, float qx, float qy, float qz, float qw) {
    const Mat4 rotation = Rotation(qx, qy, qz, qw);
    Mat4 r;
    // The inverse of a rotation is its transpose; the translation is then rotated back.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) r.at(row, column) = rotation.at(column, row);
    }
    for (int row = 0; row < 3; ++row) {
        // Uses the already transposed rows, so the loop above must finish first. An unrotated
        // camera at z = -10 gets +10 here, placing the world origin 10 units ahead.
        r.at(row, 3) = -(r.at(row, 0) * px + r.at(row, 1) * py + r.at(row, 2) * pz);
    }
    return r;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    // Dividing by 360 both halves the angle and converts it to radians: 90 degrees gives tan(45)
    // and f = 1.
    const float f = 1.0f / std::tan(fovYDegrees * 3.14159265358979f / 360.0f);
    Mat4 r;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // View z is the distance in front of the camera, so clip w = +z (a right-handed GL
    // matrix would use -z here); depth maps near..far to -1..1.
    r.at(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
    // With near 1 and far 3 the row is 2z - 3: z = 1 gives -1 / 1 = -1 and z = 3 gives 3 / 3 = 1.
    // Equal planes would divide by zero.
    r.at(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    r.at(3, 2) = 1.0f;
    // Clears the identity's 1, which would otherwise make clip w equal z + 1.
    r.at(3, 3) = 0.0f;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    // Summing into a separate matrix keeps both operands intact, so a matrix can be multiplied by
    // itself.
    Mat4 r;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += at(row, k) * o.at(k, column);
            r.at(row, column) = sum;
        }
    }
    return r;
}

Vec4f Mat4::operator*(const Vec4f& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Vec4f Mat4::TransformPoint(float x, float y, float z) const {
    return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14], 1.0f};
}

}  // namespace engine
