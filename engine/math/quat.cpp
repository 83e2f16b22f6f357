#include "engine/math/quat.h"

#include <cmath>

namespace engine {

namespace {

// Below this |Dot| two unit quaternions are far enough apart for the angle formulas to be exact.
constexpr float kSameRotationDot = 0.999999f;

[[nodiscard]] float WrapDegrees(double degrees) {
    float r = static_cast<float>(std::fmod(degrees, 360.0));
    if (r < 0.0f) r += 360.0f;
    // A tiny negative angle plus 360 rounds to 360 in float; the range is half-open.
    if (r >= 360.0f) r = 0.0f;
    return r;
}

// The rotation whose columns are the images of right, up and forward (an orthonormal basis).
[[nodiscard]] Quat FromBasis(Vec3 r, Vec3 u, Vec3 f) {
    // Pick the largest of w, x, y, z to divide by, so the result stays accurate for every turn.
    const float trace = r.x + u.y + f.z;
    Quat q;
    if (trace > 0.0f) {
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    } else if (r.x > u.y && r.x > f.z) {
        const float s = 2.0f * std::sqrt(1.0f + r.x - u.y - f.z);
        q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (u.y > f.z) {
        const float s = 2.0f * std::sqrt(1.0f + u.y - r.x - f.z);
        q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        const float s = 2.0f * std::sqrt(1.0f + f.z - r.x - u.y);
        q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return q.normalized();
}

}  // namespace

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vec3::up()) * AngleAxis(xDeg, Vec3::right()) * AngleAxis(zDeg, Vec3::forward());
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    const Vec3 a = axis.normalized();
    if (a == Vec3::zero()) return identity();
    const float half = degrees * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = forward.normalized();
    if (f == Vec3::zero()) return identity();
    Vec3 r = Vec3::Cross(up.normalized(), f);
    if (r.sqrMagnitude() < 1e-12f) {
        // No plane holds both: any up is as good as another, so take the shortest turn.
        return FromToRotation(Vec3::forward(), f);
    }
    r.Normalize();
    const Vec3 u = Vec3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    const Vec3 f = from.normalized();
    const Vec3 t = to.normalized();
    if (f == Vec3::zero() || t == Vec3::zero()) return identity();
    const float d = Vec3::Dot(f, t);
    if (d < -kSameRotationDot) {
        // Opposite directions: half a turn about any axis across from.
        Vec3 axis = Vec3::Cross(f, Vec3::right());
        if (axis.sqrMagnitude() < 1e-6f) axis = Vec3::Cross(f, Vec3::up());
        axis.Normalize();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // (f x t, 1 + f.t) is the wanted rotation scaled by 2 cos(half angle); normalising removes the scale.
    const Vec3 c = Vec3::Cross(f, t);
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

float Quat::Angle(Quat a, Quat b) {
    const float d = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    if (d > kSameRotationDot) return 0.0f;
    return static_cast<float>(2.0 * std::acos(static_cast<double>(d))) * Mathf::Rad2Deg;
}

Quat Quat::LerpUnclamped(Quat a, Quat b, float t) {
    // q and -q are the same rotation; blending toward the nearer one takes the shorter way.
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    const float s = 1.0f - t;
    return Quat{s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, s * a.w + t * b.w}.normalized();
}

Quat Quat::Lerp(Quat a, Quat b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) {
    float d = Dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Nearly equal: the sine weights lose precision, and a straight blend is indistinguishable.
    if (d > 0.9995f) return LerpUnclamped(a, b, t);
    const float theta = std::acos(d);
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Quat{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w}.normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quat Quat::RotateTowards(Quat from, Quat to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegrees / angle));
}

Vec3 Quat::eulerAngles() const {
    // Entries of the rotation matrix Ry * Rx * Rz, worked in double so the poles stay clean.
    const Quat q = normalized();
    const double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
    const double m02 = 2.0 * (qx * qz + qw * qy);
    const double m12 = 2.0 * (qy * qz - qw * qx);
    const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    const double m10 = 2.0 * (qx * qy + qw * qz);
    const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double m20 = 2.0 * (qx * qz - qw * qy);

    constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
    const double sinX = -m12;
    double ex = 0.0;
    double ey = 0.0;
    double ez = 0.0;
    if (std::abs(sinX) < 0.999999) {
        ex = std::asin(sinX);
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Looking straight up or down, yaw and roll turn about the same axis: keep it all in yaw.
        ex = sinX > 0.0 ? 3.14159265358979323846 / 2.0 : -3.14159265358979323846 / 2.0;
        ey = std::atan2(-m20, m00);
    }
    return {WrapDegrees(ex * kRadToDeg), WrapDegrees(ey * kRadToDeg), WrapDegrees(ez * kRadToDeg)};
}

Quat Quat::normalized() const {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-6f) return identity();
    return {x / n, y / n, z / n, w / n};
}

void Quat::ToAngleAxis(float& angle, Vec3& axis) const {
    const Quat q = normalized();
    const float cw = Mathf::Clamp(q.w, -1.0f, 1.0f);
    angle = 2.0f * std::acos(cw) * Mathf::Rad2Deg;
    const float s = std::sqrt(Mathf::Max(0.0f, 1.0f - cw * cw));
    axis = s < 1e-6f ? Vec3::right() : Vec3{q.x / s, q.y / s, q.z / s};
}

}  // namespace engine
