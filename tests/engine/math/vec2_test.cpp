/*
 * Pins down Vec2 with three strengths of check. Operators that must work in constant expressions
 * are tested by static_assert, so a break there stops the build. Exact comparison is used where a
 * result must come back unrounded, and tolerances where roots or trigonometry enter. Angles run as
 * a table of AngleCase rows fed to one parameterised test.
 */
#include "engine/math/vec2.h"

#include "tests/engine/math/approx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace engine {
namespace {

using testing_support::ApproxEqual;

TEST(Vec2, ArithmeticAndIndexing) {
    constexpr Vec2 a{1, 2};
    constexpr Vec2 b{-3, 0.5f};
    static_assert(a + b == Vec2{-2, 2.5f});
    static_assert(a - b == Vec2{4, 1.5f});
    static_assert(-a == Vec2{-1, -2});
    static_assert(a * 3 == 3 * a && a * 3 == Vec2{3, 6});
    static_assert(Vec2{4, 8} / 4 == a);
    static_assert(Vec2::Scale(a, b) == Vec2{-3, 1});
    static_assert(Vec2::Dot(a, b) == -2.0f);
    static_assert(a[0] == 1 && a[1] == 2);
    // Works out (a + b - a) * 2 in place: (-2, 2.5), then (-3, 0.5), then (-6, 1). These values
    // are exact in binary, so == can be used.
    Vec2 c = a;
    c += b;
    c -= a;
    c *= 2;
    EXPECT_EQ(c, b * 2);
    c[0] = 9;
    EXPECT_EQ(c.x, 9);
    EXPECT_NE(a, b);
}

TEST(Vec2, NormalizeHasAFloorBelowWhichItGivesZero) {
    EXPECT_EQ(Vec2(0.00001f, 0).normalized(), Vec2::zero());
    // The floor applies to the length, so a small negative component also gives zero.
    EXPECT_EQ(Vec2(0, -0.000007f).normalized(), Vec2::zero());
    EXPECT_TRUE(ApproxEqual(Vec2(0.00002f, 0).normalized(), Vec2::right()));
    EXPECT_TRUE(ApproxEqual(Vec2(-3, 4).normalized(), {-0.6f, 0.8f}));
    Vec2 v{0, 7};
    v.Normalize();
    EXPECT_TRUE(ApproxEqual(v, Vec2::up()));
    EXPECT_FLOAT_EQ(Vec2(6, 8).magnitude(), 10.0f);
    EXPECT_FLOAT_EQ(Vec2::Distance({1, 1}, {4, 5}), 5.0f);
}

TEST(Vec2, LerpsMoveAndClamp) {
    const Vec2 a{0, 0};
    const Vec2 b{10, -10};
    EXPECT_EQ(Vec2::Lerp(a, b, 2), b);
    EXPECT_EQ(Vec2::Lerp(a, b, -1), a);
    EXPECT_TRUE(ApproxEqual(Vec2::LerpUnclamped(a, b, 2), {20, -20}));
    // The distance is about 14.14, so a step of 1 covers 1/14.14 of each 10-unit component.
    EXPECT_TRUE(ApproxEqual(Vec2::MoveTowards(a, b, 1), {0.70710678f, -0.70710678f}));
    EXPECT_EQ(Vec2::MoveTowards(a, b, 100), b);
    EXPECT_TRUE(ApproxEqual(Vec2::ClampMagnitude({6, 8}, 5), {3, 4}));
    EXPECT_EQ(Vec2::ClampMagnitude({0.6f, 0.8f}, 5), Vec2(0.6f, 0.8f));
}

struct AngleCase {
    Vec2 from, to;
    float signedDeg;
};

std::ostream& operator<<(std::ostream& os, const AngleCase& c) { return os << c.from << " -> " << c.to; }

class Vec2Angle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(Vec2Angle, CounterClockwiseIsPositive) {
    const auto [from, to, signedDeg] = GetParam();
    EXPECT_NEAR(Vec2::SignedAngle(from, to), signedDeg, 1e-3f);
    EXPECT_NEAR(Vec2::Angle(from, to), std::abs(signedDeg), 1e-3f);
}

// The zero vector has no direction, and its angle is defined as 0. A half turn is reported as
// +180, not -180.
INSTANTIATE_TEST_SUITE_P(Vec2, Vec2Angle,
                         ::testing::Values(AngleCase{Vec2::right(), Vec2::up(), 90},
                                           AngleCase{Vec2::up(), Vec2::right(), -90},
                                           AngleCase{{1, 0}, {1, 1}, 45}, AngleCase{{1, 0}, {1, -1}, -45},
                                           AngleCase{{0, 3}, {-2, -2}, 135}, AngleCase{{2, 0}, {-1, 0}, 180},
                                           AngleCase{{2, 2}, {5, 5}, 0}, AngleCase{Vec2::zero(), Vec2::up(), 0}));

}  // namespace
}  // namespace engine
