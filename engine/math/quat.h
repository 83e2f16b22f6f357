#pragma once

#include "engine/math/vec3.h"

namespace engine {

// A rotation as a unit quaternion (x, y, z, w). Positive angles follow the left-hand rule: about
// right, forward turns down; about up, forward turns right; about forward, right turns up.
struct Quat {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    [[nodiscard]] static constexpr Quat identity() { return {0, 0, 0, 1}; }

    // Degrees; roll z about forward first, then pitch x about right, then yaw y about up, each
    // about the fixed axes: Euler(x, y, z) == Euler(0, y, 0) * Euler(x, 0, 0) * Euler(0, 0, z).
    [[nodiscard]] static Quat Euler(float xDeg, float yDeg, float zDeg);
    [[nodiscard]] static Quat Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // A turn of degrees about axis (need not be unit); identity for a zero axis.
    [[nodiscard]] static Quat AngleAxis(float degrees, Vec3 axis);
    // The rotation whose forward is along forward and whose up is as close to up as that allows.
    // A zero forward gives identity; a forward parallel to up still gives a rotation that points
    // along forward (the shortest turn from the world forward).
    [[nodiscard]] static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::up());
    // The shortest turn that takes the direction from to the direction to; identity if either is zero.
    [[nodiscard]] static Quat FromToRotation(Vec3 from, Vec3 to);
    // The opposite rotation; identity for a zero quaternion.
    [[nodiscard]] static constexpr Quat Inverse(Quat q) {
        const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
        if (n <= 0.0f) return identity();
        return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }
    [[nodiscard]] static constexpr float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // The angle in degrees of the turn between a and b; 0 when |Dot| > 0.999999 (under ~0.16 degrees).
    [[nodiscard]] static float Angle(Quat a, Quat b);
    // Normalised linear blend along the shorter way, t clamped to [0, 1].
    [[nodiscard]] static Quat Lerp(Quat a, Quat b, float t);
    [[nodiscard]] static Quat LerpUnclamped(Quat a, Quat b, float t);
    // Constant-speed blend along the shorter way, t clamped to [0, 1].
    [[nodiscard]] static Quat Slerp(Quat a, Quat b, float t);
    [[nodiscard]] static Quat SlerpUnclamped(Quat a, Quat b, float t);
    // Turns from toward to by at most maxDegrees, never past it.
    [[nodiscard]] static Quat RotateTowards(Quat from, Quat to, float maxDegrees);

    // Degrees, each in [0, 360); Euler(eulerAngles()) is this rotation. At straight up or down
    // views the roll is folded into the yaw (z = 0).
    [[nodiscard]] Vec3 eulerAngles() const;
    // Unit length; identity for a (near) zero quaternion.
    [[nodiscard]] Quat normalized() const;
    void Normalize() { *this = normalized(); }
    // angle in [0, 360] and a unit axis; the axis is right for no turn.
    void ToAngleAxis(float& angle, Vec3& axis) const;

    // a * b applies b first, then a.
    [[nodiscard]] friend constexpr Quat operator*(Quat a, Quat b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    constexpr Quat& operator*=(Quat b) { return *this = *this * b; }
    // Rotates v (q must be unit).
    [[nodiscard]] friend constexpr Vec3 operator*(Quat q, Vec3 v) {
        const Vec3 u{q.x, q.y, q.z};
        const Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * q.w + Vec3::Cross(u, t);
    }
    // Approximate: true when a and b are the same rotation to within float noise
    // (|Dot| > 0.999999), so q and -q compare equal.
    [[nodiscard]] friend constexpr bool operator==(Quat a, Quat b) { return Mathf::Abs(Dot(a, b)) > 0.999999f; }
    [[nodiscard]] friend constexpr bool operator!=(Quat a, Quat b) { return !(a == b); }
};

}  // namespace engine
