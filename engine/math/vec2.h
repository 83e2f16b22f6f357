#pragma once

#include "engine/math/mathf.h"

#include <cassert>
#include <cmath>

namespace engine {

// A float vector in the plane: screen positions and pointer movements in pixels, y up.
struct Vec2 {
    float x = 0;
    float y = 0;

    // Vectors this short or shorter normalise to zero instead of blowing up.
    static constexpr float kNormalizeEpsilon = 0.00001f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    [[nodiscard]] static constexpr Vec2 zero() { return {0, 0}; }
    [[nodiscard]] static constexpr Vec2 one() { return {1, 1}; }
    [[nodiscard]] static constexpr Vec2 up() { return {0, 1}; }
    [[nodiscard]] static constexpr Vec2 down() { return {0, -1}; }
    [[nodiscard]] static constexpr Vec2 right() { return {1, 0}; }
    [[nodiscard]] static constexpr Vec2 left() { return {-1, 0}; }

    // 0 is x, 1 is y.
    [[nodiscard]] constexpr float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    [[nodiscard]] constexpr float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    [[nodiscard]] constexpr float sqrMagnitude() const { return x * x + y * y; }
    [[nodiscard]] float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit length, or zero when the length is kNormalizeEpsilon or less.
    [[nodiscard]] Vec2 normalized() const {
        const float m = magnitude();
        return m > kNormalizeEpsilon ? Vec2{x / m, y / m} : zero();
    }
    void Normalize() { *this = normalized(); }

    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr Vec2& operator/=(float s) { x /= s; y /= s; return *this; }

    [[nodiscard]] friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    [[nodiscard]] friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    [[nodiscard]] friend constexpr Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
    [[nodiscard]] friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    [[nodiscard]] friend constexpr Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
    [[nodiscard]] friend constexpr Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
    // Exact comparison; tolerant checks compare Distance against a bound.
    [[nodiscard]] friend constexpr bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
    [[nodiscard]] friend constexpr bool operator!=(Vec2 a, Vec2 b) { return !(a == b); }

    [[nodiscard]] static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    [[nodiscard]] static float Distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }
    // Component-wise product.
    [[nodiscard]] static constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    [[nodiscard]] static constexpr Vec2 Min(Vec2 a, Vec2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    [[nodiscard]] static constexpr Vec2 Max(Vec2 a, Vec2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }

    [[nodiscard]] static constexpr Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
    // t is clamped to [0, 1].
    [[nodiscard]] static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

    // v shortened to maxLength if it is longer; direction kept.
    [[nodiscard]] static Vec2 ClampMagnitude(Vec2 v, float maxLength) {
        return v.sqrMagnitude() > maxLength * maxLength ? v.normalized() * maxLength : v;
    }
    // Steps current toward target by at most maxDistanceDelta, never past it.
    [[nodiscard]] static Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDistanceDelta) {
        const Vec2 d = target - current;
        const float sqr = d.sqrMagnitude();
        if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) return target;
        return current + d * (maxDistanceDelta / std::sqrt(sqr));
    }

    // Unsigned angle in degrees, [0, 180]; 0 when either vector is zero.
    [[nodiscard]] static float Angle(Vec2 from, Vec2 to) {
        return Mathf::Abs(SignedAngle(from, to));
    }
    // Angle in degrees in [-180, 180], positive when to lies counter-clockwise of from (y up).
    [[nodiscard]] static float SignedAngle(Vec2 from, Vec2 to) {
        // atan2 of cross and dot stays accurate for nearly parallel vectors, unlike acos.
        const float cross = from.x * to.y - from.y * to.x;
        return std::atan2(cross, Dot(from, to)) * Mathf::Rad2Deg;
    }
};

}  // namespace engine
