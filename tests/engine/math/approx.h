/*
 * Gives the math tests comparisons that tolerate rounding and explain their failures. Each
 * comparison returns a gtest AssertionResult, so EXPECT_TRUE prints both values when it fails. The
 * stream operators sit in namespace engine, where argument-dependent lookup finds them from inside
 * gtest.
 */
#pragma once

#include "engine/math/quat.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace engine {

// Printers so failed checks show the values.
inline std::ostream& operator<<(std::ostream& os, Vec2 v) { return os << "(" << v.x << ", " << v.y << ")"; }
inline std::ostream& operator<<(std::ostream& os, Vec3 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, Quat q) {
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

}  // namespace engine

namespace testing_support {

// An absolute limit per component, so tests with large values or more rounding pass a wider one.
inline constexpr float kTol = 1e-4f;

// A NaN on either side fails, because every comparison with NaN is false.
inline ::testing::AssertionResult ApproxEqual(engine::Vec2 a, engine::Vec2 b, float tol = kTol) {
    if (std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " != " << b << " (tolerance " << tol << ")";
}

inline ::testing::AssertionResult ApproxEqual(engine::Vec3 a, engine::Vec3 b, float tol = kTol) {
    if (std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol && std::abs(a.z - b.z) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a << " != " << b << " (tolerance " << tol << ")";
}

// Same rotation: both map each axis to the same place. Stricter than engine::Quat::operator==, and
// independent of it, so the operator itself can be tested.
inline ::testing::AssertionResult SameRotation(engine::Quat a, engine::Quat b, float tol = kTol) {
    // Comparing the turned axes and not the four components lets q and -q, which are the same
    // rotation, count as equal.
    for (engine::Vec3 axis : {engine::Vec3::right(), engine::Vec3::up(), engine::Vec3::forward()}) {
        const engine::Vec3 ra = a * axis;
        const engine::Vec3 rb = b * axis;
        if (!ApproxEqual(ra, rb, tol)) {
            return ::testing::AssertionFailure() << a << " and " << b << " differ: axis " << axis << " goes to "
                                                 << ra << " vs " << rb;
        }
    }
    return ::testing::AssertionSuccess();
}

// Angles equal modulo 360.
inline ::testing::AssertionResult SameAngle(float a, float b, float tol = 1e-2f) {
    float d = std::fmod(std::abs(a - b), 360.0f);
    // Takes the shorter way round: 350 and 10 differ by 340, which becomes 20, and 725 and 5
    // differ by 720, which fmod turns into 0.
    d = std::min(d, 360.0f - d);
    if (d <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " and " << b << " differ by " << d << " degrees";
}

}  // namespace testing_support
