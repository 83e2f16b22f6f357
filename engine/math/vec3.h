#pragma once

#include "engine/math/mathf.h"
#include "engine/math/vec2.h"

#include <cassert>
#include <cmath>

namespace engine {

// A float vector in the left-handed world: right +x, up +y, forward +z.
struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;

    // Vectors this short or shorter normalise to zero instead of blowing up.
    static constexpr float kNormalizeEpsilon = 0.00001f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // A plane vector lifted into space; explicit so a screen position never turns into a world one by accident.
    constexpr explicit Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}

    // The x and y components, dropping z.
    [[nodiscard]] constexpr Vec2 xy() const { return {x, y}; }

    [[nodiscard]] static constexpr Vec3 zero() { return {0, 0, 0}; }
    [[nodiscard]] static constexpr Vec3 one() { return {1, 1, 1}; }
    [[nodiscard]] static constexpr Vec3 forward() { return {0, 0, 1}; }
    [[nodiscard]] static constexpr Vec3 back() { return {0, 0, -1}; }
    [[nodiscard]] static constexpr Vec3 right() { return {1, 0, 0}; }
    [[nodiscard]] static constexpr Vec3 left() { return {-1, 0, 0}; }
    [[nodiscard]] static constexpr Vec3 up() { return {0, 1, 0}; }
    [[nodiscard]] static constexpr Vec3 down() { return {0, -1, 0}; }

    // 0 is x, 1 is y, 2 is z.
    [[nodiscard]] constexpr float operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    [[nodiscard]] constexpr float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    [[nodiscard]] constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    [[nodiscard]] float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit length, or zero when the length is kNormalizeEpsilon or less.
    [[nodiscard]] Vec3 normalized() const {
        const float m = magnitude();
        return m > kNormalizeEpsilon ? Vec3{x / m, y / m, z / m} : zero();
    }
    void Normalize() { *this = normalized(); }

    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    [[nodiscard]] friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    [[nodiscard]] friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    [[nodiscard]] friend constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    [[nodiscard]] friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    [[nodiscard]] friend constexpr Vec3 operator*(float s, Vec3 a) { return {a.x * s, a.y * s, a.z * s}; }
    [[nodiscard]] friend constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    // Exact comparison; tolerant checks compare Distance against a bound.
    [[nodiscard]] friend constexpr bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    [[nodiscard]] friend constexpr bool operator!=(Vec3 a, Vec3 b) { return !(a == b); }

    [[nodiscard]] static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // In this left-handed frame Cross(right, up) == forward, Cross(up, forward) == right.
    [[nodiscard]] static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    [[nodiscard]] static float Distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
    // Component-wise product; the only component-wise multiply on purpose.
    [[nodiscard]] static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    [[nodiscard]] static constexpr Vec3 Min(Vec3 a, Vec3 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    [[nodiscard]] static constexpr Vec3 Max(Vec3 a, Vec3 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }

    [[nodiscard]] static constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    // t is clamped to [0, 1].
    [[nodiscard]] static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

    // v shortened to maxLength if it is longer; direction kept.
    [[nodiscard]] static Vec3 ClampMagnitude(Vec3 v, float maxLength) {
        return v.sqrMagnitude() > maxLength * maxLength ? v.normalized() * maxLength : v;
    }
    // Steps current toward target by at most maxDistanceDelta, never past it.
    [[nodiscard]] static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta) {
        const Vec3 d = target - current;
        const float sqr = d.sqrMagnitude();
        if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) return target;
        return current + d * (maxDistanceDelta / std::sqrt(sqr));
    }

    // Unsigned angle in degrees, [0, 180]; 0 when either vector is zero.
    [[nodiscard]] static float Angle(Vec3 from, Vec3 to) {
        // atan2 of |cross| and dot stays accurate for nearly parallel vectors, unlike acos.
        return std::atan2(Cross(from, to).magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
    }
    // Angle(from, to) with the sign of Dot(axis, Cross(from, to)): positive for a turn that is
    // positive about axis.
    [[nodiscard]] static float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
        const float angle = Angle(from, to);
        return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
    }

    // The part of v along onNormal (which need not be unit); zero for a zero normal.
    [[nodiscard]] static Vec3 Project(Vec3 v, Vec3 onNormal) {
        const float sqr = Dot(onNormal, onNormal);
        if (sqr < 1e-15f) return zero();
        return onNormal * (Dot(v, onNormal) / sqr);
    }
    // v without its part along planeNormal.
    [[nodiscard]] static Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal) { return v - Project(v, planeNormal); }
    // direction mirrored off the plane with the unit normal inNormal.
    [[nodiscard]] static constexpr Vec3 Reflect(Vec3 direction, Vec3 inNormal) {
        return direction - inNormal * (2.0f * Dot(inNormal, direction));
    }
};

}  // namespace engine
