#pragma once

#include <cmath>
#include <limits>

// Scalar helpers shared by the vector and rotation types and by game code. Angles are in degrees
// unless a name says otherwise.
namespace engine::Mathf {

inline constexpr float kPI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = kPI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / kPI;
// The smallest positive float: "greater than Epsilon" reads as "not exactly zero".
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

template <typename T>
[[nodiscard]] constexpr T Min(T a, T b) { return a < b ? a : b; }
template <typename T>
[[nodiscard]] constexpr T Max(T a, T b) { return a > b ? a : b; }
template <typename T>
[[nodiscard]] constexpr T Abs(T v) { return v < T(0) ? -v : v; }

// Values below min give min, above max give max.
template <typename T>
[[nodiscard]] constexpr T Clamp(T value, T min, T max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
[[nodiscard]] constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

// 1 for zero and positive values, -1 for negative ones.
[[nodiscard]] constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

[[nodiscard]] constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// t is clamped to [0, 1].
[[nodiscard]] constexpr float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
[[nodiscard]] constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

// Steps current toward target by at most maxDelta, never past it (a negative maxDelta moves away).
[[nodiscard]] constexpr float MoveTowards(float current, float target, float maxDelta) {
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// Equal within a relative tolerance of one millionth, so large values compare sensibly too.
[[nodiscard]] constexpr bool Approximately(float a, float b) {
    return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

// t wrapped into [0, length), also for negative t.
[[nodiscard]] inline float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Goes back and forth between 0 and length as t grows.
[[nodiscard]] inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}

// The shortest signed turn from current to target, in (-180, 180].
[[nodiscard]] inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

// Like Lerp, but along the shorter way round the circle.
[[nodiscard]] inline float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

// Like MoveTowards, but along the shorter way round the circle.
[[nodiscard]] inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

// A critically damped spring toward target that takes about smoothTime seconds and never
// overshoots; currentVelocity carries the state between calls. The caller passes the frame time
// because this layer sits below the clock.
[[nodiscard]] float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                               float maxSpeed, float deltaTime);
[[nodiscard]] inline float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                                      float deltaTime) {
    return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
}

}  // namespace engine::Mathf
