/*
 * Pins down Vec3: compile-time arithmetic first, then the handedness of the axes, normalising,
 * interpolation, angles and projection. Normalising and angles are driven by tables of case
 * structs, whose stream operators make a failing row readable in the test output. Exact comparison
 * marks results that must be returned untouched, such as a clamped end point, while ApproxEqual
 * and EXPECT_NEAR allow for rounding.
 */
#include "engine/math/vec3.h"

#include "tests/engine/math/approx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace engine {
namespace {

using testing_support::ApproxEqual;

TEST(Vec3, ArithmeticAndIndexing) {
    constexpr Vec3 a{1, 2, 3};
    constexpr Vec3 b{-4, 0.5f, 2};
    static_assert(a + b == Vec3{-3, 2.5f, 5});
    static_assert(a - b == Vec3{5, 1.5f, 1});
    static_assert(-a == Vec3{-1, -2, -3});
    static_assert(a * 2 == 2 * a && a * 2 == Vec3{2, 4, 6});
    static_assert(Vec3{2, 4, 6} / 2 == a);
    static_assert(Vec3::Scale(a, b) == Vec3{-4, 1, 6});
    // Here b is the smaller in every component, so Min gives b and Max gives a.
    static_assert(Vec3::Min(a, b) == Vec3{-4, 0.5f, 2} && Vec3::Max(a, b) == Vec3{1, 2, 3});
    // -4 + 1 + 6 = 3.
    static_assert(Vec3::Dot(a, b) == 3.0f);
    static_assert(a[0] == 1 && a[1] == 2 && a[2] == 3);
    static_assert(Vec3{Vec2{7, 8}, 9} == Vec3{7, 8, 9} && a.xy() == Vec2{1, 2});
    Vec3 c = a;
    c += b;
    c -= a;
    c *= 3;
    EXPECT_EQ(c, b * 3);
    c[1] = 42;
    EXPECT_EQ(c.y, 42);
    EXPECT_NE(a, b);
}

TEST(Vec3, CrossFollowsTheLeftHandedAxes) {
    // Swapping the operands negates the product, which is why up x right gives back instead of
    // forward.
    EXPECT_EQ(Vec3::Cross(Vec3::right(), Vec3::up()), Vec3::forward());
    EXPECT_EQ(Vec3::Cross(Vec3::up(), Vec3::right()), Vec3::back());
    EXPECT_EQ(Vec3::Cross(Vec3::up(), Vec3::forward()), Vec3::right());
    const Vec3 a{1, 2, 3};
    const Vec3 b{-2, 0.5f, 4};
    // The product is (6.5, -10, 4.5). Against a that sums to 6.5 - 20 + 13.5 = 0, and against b to
    // -13 - 5 + 18 = 0, so it is perpendicular to both.
    EXPECT_NEAR(Vec3::Dot(Vec3::Cross(a, b), a), 0.0f, 1e-5f);
    EXPECT_NEAR(Vec3::Dot(Vec3::Cross(a, b), b), 0.0f, 1e-5f);
}

struct NormalizeCase {
    Vec3 v;
    Vec3 expected;
};

std::ostream& operator<<(std::ostream& os, const NormalizeCase& c) { return os << c.v; }

class Vec3Normalize : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(Vec3Normalize, GivesUnitOrZero) {
    const auto [v, expected] = GetParam();
    EXPECT_TRUE(ApproxEqual(v.normalized(), expected));
    Vec3 w = v;
    w.Normalize();
    // Exact on purpose: the in-place and the copying form must agree to the last bit, including on
    // which lengths count as zero.
    EXPECT_EQ(w, v.normalized());
}

// Lengths of 0.00001 and below normalise to zero; just above, to unit length.
INSTANTIATE_TEST_SUITE_P(Vec3, Vec3Normalize,
                         ::testing::Values(NormalizeCase{{0, 0, 0}, Vec3::zero()},
                                           NormalizeCase{{0.00001f, 0, 0}, Vec3::zero()},
                                           NormalizeCase{{0, 0, -0.000009f}, Vec3::zero()},
                                           NormalizeCase{{0.00002f, 0, 0}, Vec3::right()},
                                           NormalizeCase{{0, 0, -0.00002f}, Vec3::back()},
                                           NormalizeCase{{3, 0, 4}, {0.6f, 0, 0.8f}},
                                           NormalizeCase{{0, -100, 0}, Vec3::down()}));

TEST(Vec3, LerpClampsAndLerpUnclampedDoesNot) {
    const Vec3 a{0, 10, 0};
    const Vec3 b{10, 0, -10};
    EXPECT_EQ(Vec3::Lerp(a, b, -0.5f), a);
    EXPECT_EQ(Vec3::Lerp(a, b, 1.5f), b);
    EXPECT_TRUE(ApproxEqual(Vec3::Lerp(a, b, 0.25f), {2.5f, 7.5f, -2.5f}));
    EXPECT_TRUE(ApproxEqual(Vec3::LerpUnclamped(a, b, 1.5f), {15, -5, -15}));
    EXPECT_TRUE(ApproxEqual(Vec3::LerpUnclamped(a, b, -0.5f), {-5, 15, 5}));
}

TEST(Vec3, MoveTowardsNeverOvershoots) {
    struct Case { Vec3 from, to; float step; Vec3 expected; };
    // A step is a distance, not a fraction. In the fourth row the gap is 10 along -z and the step
    // 2.5, so z goes from 1 to -1.5.
    const Case table[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
        {{0, 0, 0}, {3, 4, 0}, 10, {3, 4, 0}},   // further than needed: stops on target
        {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},    // exactly the distance
        {{1, 1, 1}, {1, 1, -9}, 2.5f, {1, 1, -1.5f}},
        {{2, 2, 2}, {2, 2, 2}, 1, {2, 2, 2}},    // already there
        {{0, 0, 0}, {10, 0, 0}, -2, {-2, 0, 0}}, // a negative step backs away
    };
    for (const Case& c : table) {
        // Adds the row's inputs to a failure message, since the loop would otherwise not tell
        // which row failed.
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " by " << c.step);
        EXPECT_TRUE(ApproxEqual(Vec3::MoveTowards(c.from, c.to, c.step), c.expected));
    }
    // Repeated steps land exactly on the target.
    Vec3 p{0, 0, 0};
    const Vec3 target{1, 2, 3};
    // The target is about 3.74 away, so twelve steps cover 3.6 and the thirteenth arrives. The
    // remaining steps start on the target and must not move off it. The exact comparison below
    // needs the last step to return the target itself, not a rounded sum.
    for (int i = 0; i < 20; ++i) p = Vec3::MoveTowards(p, target, 0.3f);
    EXPECT_EQ(p, target);
}

TEST(Vec3, ClampMagnitudeOnlyShortens) {
    EXPECT_TRUE(ApproxEqual(Vec3::ClampMagnitude({3, 0, 4}, 2.5f), {1.5f, 0, 2}));
    // The limit equals the length here, and the vector must come back unchanged, with no rounding
    // from a rescale.
    EXPECT_EQ(Vec3::ClampMagnitude({3, 0, 4}, 5), Vec3(3, 0, 4));
    EXPECT_EQ(Vec3::ClampMagnitude({1, 0, 0}, 10), Vec3(1, 0, 0));
    EXPECT_EQ(Vec3::ClampMagnitude({1, 2, 3}, 0), Vec3::zero());
}

TEST(Vec3, MagnitudeAndDistance) {
    EXPECT_FLOAT_EQ(Vec3(2, 3, 6).magnitude(), 7.0f);
    EXPECT_FLOAT_EQ(Vec3(2, 3, 6).sqrMagnitude(), 49.0f);
    // The difference is (2, 3, 6), and 4 + 9 + 36 = 49, hence 7.
    EXPECT_FLOAT_EQ(Vec3::Distance({1, 1, 1}, {3, 4, 7}), 7.0f);
}

struct AngleCase {
    Vec3 from, to, axis;
    float unsignedDeg, signedDeg;
};

std::ostream& operator<<(std::ostream& os, const AngleCase& c) {
    return os << c.from << " -> " << c.to << " about " << c.axis;
}

class Vec3Angle : public ::testing::TestWithParam<AngleCase> {};

// The axis affects just the sign: forward to right is 90 about up and -90 about down, while the
// unsigned angle stays 90 in both rows.
TEST_P(Vec3Angle, UnsignedAndSigned) {
    const AngleCase& c = GetParam();
    EXPECT_NEAR(Vec3::Angle(c.from, c.to), c.unsignedDeg, 1e-3f);
    EXPECT_NEAR(Vec3::SignedAngle(c.from, c.to, c.axis), c.signedDeg, 1e-3f);
}

// A turn that is positive about the axis (forward to right about up) is a positive signed angle.
INSTANTIATE_TEST_SUITE_P(
    Vec3, Vec3Angle,
    ::testing::Values(AngleCase{Vec3::forward(), Vec3::right(), Vec3::up(), 90, 90},
                      AngleCase{Vec3::forward(), Vec3::left(), Vec3::up(), 90, -90},
                      AngleCase{Vec3::forward(), Vec3::right(), Vec3::down(), 90, -90},
                      AngleCase{Vec3::forward(), Vec3::down(), Vec3::right(), 90, 90},
                      AngleCase{Vec3::right(), Vec3::up(), Vec3::forward(), 90, 90},
                      AngleCase{{1, 0, 0}, {1, 0, 1}, Vec3::up(), 45, -45},
                      AngleCase{{2, 0, 0}, {-5, 0, 0}, Vec3::up(), 180, 180},
                      AngleCase{{1, 2, 3}, {2, 4, 6}, Vec3::up(), 0, 0},
                      AngleCase{Vec3::zero(), Vec3::up(), Vec3::up(), 0, 0}));

TEST(Vec3, AngleStaysAccurateForNearlyParallelVectors) {
    // The cosine of this angle differs from 1 by about 1.5e-10, far less than a float can hold
    // near 1. An angle taken as the arc cosine of a float dot product would come out as 0 and fail
    // here.
    const float rad = 0.001f * Mathf::Deg2Rad;
    EXPECT_NEAR(Vec3::Angle(Vec3::forward(), {std::sin(rad), 0, std::cos(rad)}), 0.001f, 1e-5f);
}

TEST(Vec3, ProjectSplitsAVectorIntoAlongAndAcross) {
    const Vec3 v{3, 4, 5};
    const Vec3 n{0, 2, 0};  // need not be unit
    // Dividing by the squared length of n is what lets it be any length: dot(v, n) / dot(n, n) = 8
    // / 4 = 2, and 2 * n = (0, 4, 0).
    EXPECT_TRUE(ApproxEqual(Vec3::Project(v, n), {0, 4, 0}));
    EXPECT_TRUE(ApproxEqual(Vec3::ProjectOnPlane(v, n), {3, 0, 5}));
    EXPECT_TRUE(ApproxEqual(Vec3::Project(v, n) + Vec3::ProjectOnPlane(v, n), v));
    const Vec3 tilted{1, 1, 0};
    EXPECT_TRUE(ApproxEqual(Vec3::Project({2, 0, 7}, tilted), {1, 1, 0}));
    // A zero normal would mean dividing by zero. The rule instead is that nothing lies along it,
    // so the projection is zero and the plane part is all of v.
    EXPECT_EQ(Vec3::Project(v, Vec3::zero()), Vec3::zero());
    EXPECT_EQ(Vec3::ProjectOnPlane(v, Vec3::zero()), v);
}

TEST(Vec3, ReflectMirrorsOffThePlane) {
    // With a unit normal the result is v - 2 * dot(v, n) * n. The dot product is -1 here, so 2 is
    // added to y, turning -1 into 1.
    EXPECT_TRUE(ApproxEqual(Vec3::Reflect({1, -1, 0}, Vec3::up()), {1, 1, 0}));
    EXPECT_TRUE(ApproxEqual(Vec3::Reflect({0, 0, 5}, Vec3::back()), {0, 0, -5}));
    // A vector lying in the plane has a dot product of 0 with the normal and is left as it is.
    EXPECT_TRUE(ApproxEqual(Vec3::Reflect({3, 0, 2}, Vec3::up()), {3, 0, 2}));
}

}  // namespace
}  // namespace engine
