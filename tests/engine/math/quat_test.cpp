/*
 * Fixes the conventions of the quaternion type and checks its operations against them. The first
 * tests tie Euler angles to concrete axis movements and establish that the order is roll, pitch,
 * yaw. Later ones use Quat::Euler as the yardstick for angle extraction, axis turns, look
 * rotations and blends. Most comparisons go through SameRotation or ApproxEqual, so the sign of a
 * quaternion and small rounding errors do not matter. Degenerate input such as zero vectors, zero
 * quaternions and opposite directions has its own expected results.
 */
#include "engine/math/quat.h"

#include "tests/engine/math/approx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace engine {
namespace {

using testing_support::ApproxEqual;
using testing_support::SameAngle;
using testing_support::SameRotation;

// Sine and cosine of 30 degrees, the down and forward parts of a forward vector pitched by 30.
const float kSin30 = 0.5f;
const float kCos30 = std::sqrt(3.0f) / 2.0f;

// --- Axis conventions -----------------------------------------------------------------------

struct TurnCase {
    // Becomes the last part of the test's name, so it must be unique in the list and use only
    // letters, digits and underscores.
    const char* name;
    Vec3 euler;
    Vec3 input;
    Vec3 expected;
};

// Lets gtest describe the parameter readably in its output.
std::ostream& operator<<(std::ostream& os, const TurnCase& c) {
    return os << c.name << ": Euler" << c.euler << " * " << c.input;
}

class EulerTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(EulerTurn, MovesVectorAsTheLeftHandRuleSays) {
    const TurnCase& c = GetParam();
    // Euler takes x as pitch, y as yaw and z as roll, all in degrees.
    EXPECT_TRUE(ApproxEqual(Quat::Euler(c.euler) * c.input, c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Quat, EulerTurn,
    ::testing::Values(
        // Yaw: a positive turn about up swings forward to the right and right to the back.
        TurnCase{"yaw90_forward", {0, 90, 0}, Vec3::forward(), Vec3::right()},
        TurnCase{"yaw90_right", {0, 90, 0}, Vec3::right(), Vec3::back()},
        TurnCase{"yawMinus90_forward", {0, -90, 0}, Vec3::forward(), Vec3::left()},
        // Pitch: a positive turn about right tips forward down.
        TurnCase{"pitch30_forward", {30, 0, 0}, Vec3::forward(), {0, -kSin30, kCos30}},
        TurnCase{"pitch90_up", {90, 0, 0}, Vec3::up(), Vec3::forward()},
        // Roll: with the thumb of the left hand along forward the fingers curl from right to up,
        // so +90 about forward maps right to up and up to left.
        TurnCase{"roll90_right", {0, 0, 90}, Vec3::right(), Vec3::up()},
        TurnCase{"roll90_up", {0, 0, 90}, Vec3::up(), Vec3::left()},
        TurnCase{"roll90_forward", {0, 0, 90}, Vec3::forward(), Vec3::forward()},
        // Order: roll first, then pitch, then yaw. Rolling right to up and then pitching up to
        // forward ends at forward; pitch first would leave right alone and end at up.
        TurnCase{"rollThenPitch", {90, 0, 90}, Vec3::right(), Vec3::forward()},
        // Pitch forward down, then yaw about the world up: the down part stays, the rest swings right.
        TurnCase{"pitchThenYaw", {30, 90, 0}, Vec3::forward(), {kCos30, -kSin30, 0}},
        // Roll right to up, then yaw about the world up leaves it up.
        TurnCase{"rollThenYaw", {0, 90, 90}, Vec3::right(), Vec3::up()}),
    [](const auto& info) { return std::string(info.param.name); });

// The three products follow one cycle, right, up, forward. Swapping the operands of a product
// would flip its sign.
TEST(Quat, CrossOfRightAndUpIsForward) {
    EXPECT_EQ(Vec3::Cross(Vec3::right(), Vec3::up()), Vec3::forward());
    EXPECT_EQ(Vec3::Cross(Vec3::up(), Vec3::forward()), Vec3::right());
    EXPECT_EQ(Vec3::Cross(Vec3::forward(), Vec3::right()), Vec3::up());
}

TEST(Quat, EulerComposesAsYawTimesPitchTimesRoll) {
    const Vec3 table[] = {{10, 20, 30}, {-45, 170, 5}, {80, -30, 200}, {300, 45, 359}, {0, 0, 0}};
    for (Vec3 e : table) {
        SCOPED_TRACE(::testing::Message() << "euler " << e);
        // The rightmost factor acts first, so this product rolls, then pitches, then yaws. The
        // line below repeats the check with single-angle Euler calls, which ties both ways of
        // building a turn together.
        const Quat built = Quat::AngleAxis(e.y, Vec3::up()) * Quat::AngleAxis(e.x, Vec3::right()) *
                           Quat::AngleAxis(e.z, Vec3::forward());
        EXPECT_TRUE(SameRotation(Quat::Euler(e), built));
        EXPECT_TRUE(SameRotation(Quat::Euler(e), Quat::Euler(0, e.y, 0) * Quat::Euler(e.x, 0, 0) * Quat::Euler(0, 0, e.z)));
    }
}

TEST(Quat, ProductAppliesRightOperandFirst) {
    const Quat yaw = Quat::Euler(0, 90, 0);
    const Quat pitch = Quat::Euler(90, 0, 0);
    const Vec3 v = Vec3::forward();
    EXPECT_TRUE(ApproxEqual((yaw * pitch) * v, yaw * (pitch * v)));
    // Pitch acts first and tips forward to down, which a yaw leaves alone. In the reverse order
    // yaw swings forward to right, the pitch axis, and the pitch leaves that alone.
    EXPECT_TRUE(ApproxEqual((yaw * pitch) * v, Vec3::down()));
    EXPECT_TRUE(ApproxEqual((pitch * yaw) * v, Vec3::right()));
}

// --- eulerAngles ----------------------------------------------------------------------------

class EulerRoundTrip : public ::testing::TestWithParam<Vec3> {};

// Angle by angle comparison works only where the triple is unique. With pitches beyond 90 the same
// rotation has a second form: (120, 10, 20) equals (60, 190, 200).
TEST_P(EulerRoundTrip, GivesBackTheSameAngles) {
    const Vec3 e = GetParam();
    const Vec3 back = Quat::Euler(e).eulerAngles();
    EXPECT_TRUE(SameAngle(back.x, e.x)) << back;
    EXPECT_TRUE(SameAngle(back.y, e.y)) << back;
    EXPECT_TRUE(SameAngle(back.z, e.z)) << back;
    // The range is half open: 0 is allowed and 360 is not, which SameAngle alone would not notice.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(back[i], 0.0f);
        EXPECT_LT(back[i], 360.0f);
    }
}

// Pitches inside (-90, 90), written in [0, 360): those have exactly one angle triple.
INSTANTIATE_TEST_SUITE_P(Quat, EulerRoundTrip,
                         ::testing::Values(Vec3{0, 0, 0}, Vec3{30, 0, 0}, Vec3{0, 90, 0}, Vec3{0, 0, 90},
                                           Vec3{10, 20, 30}, Vec3{45, 135, 225}, Vec3{85, 359, 1},
                                           Vec3{275, 180, 180}, Vec3{330, 270, 45}, Vec3{359.5f, 0.5f, 359.5f},
                                           Vec3{60, 300, 120}, Vec3{0, 179.9f, 0}));

TEST(Quat, EulerAnglesWrapIntoZeroTo360) {
    EXPECT_TRUE(ApproxEqual(Quat::Euler(-10, -20, -30).eulerAngles(), {350, 340, 330}, 1e-3f));
    EXPECT_TRUE(ApproxEqual(Quat::Euler(0, 720 + 45, 0).eulerAngles(), {0, 45, 0}, 1e-3f));
    // A rotation a hair below zero must not come back as 360.
    const Vec3 tiny = Quat::Euler(0, -1e-6f, 0).eulerAngles();
    // In float, -1e-6 + 360 rounds to exactly 360, so adding a turn to negative angles is not
    // enough to keep the range.
    EXPECT_LT(tiny.y, 360.0f);
}

TEST(Quat, EulerAnglesOfAnyRotationRebuildIt) {
    // Pitches beyond 90 come back as the other triple, and the poles fold roll into yaw; the
    // rotation itself must survive either way.
    const Vec3 table[] = {{120, 10, 20},  {200, 300, 40}, {90, 30, 0},     {90, 30, 50},
                          {270, 10, 80},  {89.99f, 40, 70}, {-90, 0, 45}, {180, 0, 0}};
    // At a pole only one combination of yaw and roll is fixed. With pitch 90 it is yaw minus roll,
    // so (90, 30, 50) is the same rotation as (90, -20, 0). With pitch 270 it is the sum, so (270,
    // 10, 80) equals (270, 90, 0).
    for (Vec3 e : table) {
        SCOPED_TRACE(::testing::Message() << "euler " << e);
        const Quat q = Quat::Euler(e);
        const Vec3 back = q.eulerAngles();
        // Compares rotations and not angles, with a wider tolerance than the default because
        // extraction near a pole magnifies rounding errors.
        EXPECT_TRUE(SameRotation(Quat::Euler(back), q, 1e-3f)) << back;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
}

// --- AngleAxis, Inverse, ToAngleAxis --------------------------------------------------------

TEST(Quat, AngleAxisMatchesEulerOnTheMainAxes) {
    EXPECT_TRUE(SameRotation(Quat::AngleAxis(30, Vec3::right()), Quat::Euler(30, 0, 0)));
    EXPECT_TRUE(SameRotation(Quat::AngleAxis(90, Vec3::up()), Quat::Euler(0, 90, 0)));
    // A negative angle turns the other way about the same axis.
    EXPECT_TRUE(SameRotation(Quat::AngleAxis(-60, Vec3::forward()), Quat::Euler(0, 0, -60)));
    // The axis length does not matter; a zero axis means no turn.
    EXPECT_TRUE(SameRotation(Quat::AngleAxis(90, {0, 5, 0}), Quat::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quat::AngleAxis(90, Vec3::zero()), Quat::identity()));
}

TEST(Quat, AngleAxisKeepsTheAxisAndTurnsTheRest) {
    const Vec3 axis = Vec3{1, 2, 3}.normalized();
    const Quat q = Quat::AngleAxis(70, axis);
    EXPECT_TRUE(ApproxEqual(q * axis, axis));
    // Perpendicular to the axis, so it swings through the full 70 degrees. A vector leaning
    // towards the axis would show a smaller angle.
    const Vec3 across = Vec3::Cross(axis, Vec3::up()).normalized();
    EXPECT_NEAR(Vec3::SignedAngle(across, q * across, axis), 70.0f, 1e-2f);
}

TEST(Quat, ToAngleAxisRoundTrips) {
    struct Case { float angle; Vec3 axis; };
    // The 250 degree row must come back as 250 about up, not as the equal turn of 110 about down.
    const Case table[] = {{30, Vec3::right()}, {170, Vec3{1, 1, 0}.normalized()}, {250, Vec3::up()},
                          {5, Vec3{-1, 2, -3}.normalized()}};
    for (const Case& c : table) {
        SCOPED_TRACE(::testing::Message() << "angle " << c.angle);
        float angle = 0;
        Vec3 axis;
        Quat::AngleAxis(c.angle, c.axis).ToAngleAxis(angle, axis);
        EXPECT_NEAR(angle, c.angle, 1e-2f);
        EXPECT_TRUE(ApproxEqual(axis, c.axis, 1e-3f));
    }
    // Starts at -1 so that an output left unwritten is caught. Identity has no axis of its own,
    // but callers still get a unit vector; which one is left open.
    float angle = -1;
    Vec3 axis;
    Quat::identity().ToAngleAxis(angle, axis);
    EXPECT_FLOAT_EQ(angle, 0.0f);
    EXPECT_NEAR(axis.magnitude(), 1.0f, 1e-6f);
}

TEST(Quat, InverseUndoesTheRotation) {
    // The half turn is the case where w is the cosine of 90 degrees, so about zero.
    const Quat table[] = {Quat::Euler(10, 20, 30), Quat::Euler(300, 100, 5), Quat::AngleAxis(180, Vec3::up())};
    const Vec3 v{0.3f, -2.0f, 5.0f};
    for (Quat q : table) {
        SCOPED_TRACE(::testing::Message() << "q " << q);
        // Checked on both sides, since quaternion products depend on the order of their operands.
        EXPECT_TRUE(SameRotation(q * Quat::Inverse(q), Quat::identity()));
        EXPECT_TRUE(SameRotation(Quat::Inverse(q) * q, Quat::identity()));
        EXPECT_TRUE(ApproxEqual(Quat::Inverse(q) * (q * v), v));
    }
    // A zero quaternion has no inverse, and the agreed answer is identity rather than a division
    // by zero.
    EXPECT_TRUE(SameRotation(Quat::Inverse(Quat{0, 0, 0, 0}), Quat::identity()));
}

// --- LookRotation ---------------------------------------------------------------------------

struct LookCase {
    Vec3 forward;
    Vec3 up;
};

std::ostream& operator<<(std::ostream& os, const LookCase& c) {
    return os << "forward " << c.forward << " up " << c.up;
}

class LookRotationCase : public ::testing::TestWithParam<LookCase> {};

TEST_P(LookRotationCase, PointsAlongForwardWithUpInItsPlane) {
    const auto [forward, up] = GetParam();
    const Quat q = Quat::LookRotation(forward, up);
    const Vec3 f = forward.normalized();
    EXPECT_NEAR(q.normalized().w, q.w, 1e-5f) << "not unit: " << q;
    EXPECT_TRUE(ApproxEqual(q * Vec3::forward(), f));
    // The new up lies in the plane of forward and the wanted up, on the wanted up's side.
    const Vec3 newUp = q * Vec3::up();
    // The cross product is the normal of the plane through forward and the wanted up. A zero dot
    // keeps the new up in that plane, the next check picks the side, and the last makes it
    // perpendicular to forward.
    EXPECT_NEAR(Vec3::Dot(newUp, Vec3::Cross(f, up).normalized()), 0.0f, 1e-4f);
    EXPECT_GT(Vec3::Dot(newUp, up), 0.0f);
    EXPECT_NEAR(Vec3::Dot(newUp, f), 0.0f, 1e-4f);
}

// No row has forward and up parallel, because their cross product would be zero and the plane
// undefined. LookRotationAlongUpStillPointsForward covers that case.
INSTANTIATE_TEST_SUITE_P(Quat, LookRotationCase,
                         ::testing::Values(LookCase{Vec3::forward(), Vec3::up()}, LookCase{Vec3::right(), Vec3::up()},
                                           LookCase{Vec3::back(), Vec3::up()}, LookCase{{1, 1, 1}, Vec3::up()},
                                           LookCase{{0, -3, 1}, Vec3::up()}, LookCase{{-2, 0.5f, -1}, Vec3::up()},
                                           LookCase{{0, 0, 7}, {1, 1, 0}}, LookCase{Vec3::up(), Vec3::back()},
                                           LookCase{{0.2f, 0.1f, -0.9f}, {0, -1, 0.1f}}));

TEST(Quat, LookRotationOfPlainDirections) {
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::forward()), Quat::identity()));
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::right()), Quat::Euler(0, 90, 0)));
    // Looking equally down and ahead is a pitch of +45, as positive pitch tips forward down.
    EXPECT_TRUE(SameRotation(Quat::LookRotation({0, -1, 1}), Quat::Euler(45, 0, 0)));
    // With right as the wanted up, the turn has to bring up to right, which is a roll of -90.
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::forward(), Vec3::right()), Quat::Euler(0, 0, -90)));
}

TEST(Quat, LookRotationOfZeroForwardIsIdentity) {
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::zero()), Quat::identity()));
    // A forward of length 1e-6 is too short to give a usable direction and counts as zero.
    EXPECT_TRUE(SameRotation(Quat::LookRotation({0, 0, 1e-6f}), Quat::identity()));
}

// With forward along up, the roll is undetermined. The test asks only for a unit quaternion
// without NaN that points the right way, and leaves the roll open.
TEST(Quat, LookRotationAlongUpStillPointsForward) {
    const Vec3 table[] = {Vec3::up(), Vec3::down(), {0, 5, 0}};
    for (Vec3 f : table) {
        SCOPED_TRACE(::testing::Message() << "forward " << f);
        const Quat q = Quat::LookRotation(f, Vec3::up());
        EXPECT_NEAR(std::sqrt(Quat::Dot(q, q)), 1.0f, 1e-5f);
        EXPECT_TRUE(ApproxEqual(q * Vec3::forward(), f.normalized()));
        EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w));
    }
    // A zero up is just as degenerate.
    EXPECT_TRUE(ApproxEqual(Quat::LookRotation(Vec3::back(), Vec3::zero()) * Vec3::forward(), Vec3::back()));
}

// --- FromToRotation -------------------------------------------------------------------------

TEST(Quat, FromToRotationIsTheShortestTurn) {
    struct Case { Vec3 from, to; };
    // Opposite pairs are the hard ones: from and to have a zero cross product, so some
    // perpendicular axis must be picked for the half turn. The last row is only nearly opposite,
    // where that cross product is small but not zero.
    const Case table[] = {{Vec3::forward(), Vec3::right()}, {{1, 2, 3}, {-3, 0.5f, 2}}, {Vec3::up(), {0, 10, 0}},
                          {Vec3::forward(), Vec3::back()}, {Vec3::right(), Vec3::left()}, {{1, 1, 0}, {-2, -2, 0}},
                          {Vec3::up(), {0.01f, -1, 0}}};
    for (const Case& c : table) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        const Quat q = Quat::FromToRotation(c.from, c.to);
        EXPECT_TRUE(ApproxEqual(q * c.from.normalized(), c.to.normalized(), 1e-3f));
        float angle = 0;
        Vec3 axis;
        q.ToAngleAxis(angle, axis);
        // Many rotations carry from onto to; requiring the turn to equal the angle between them
        // excludes any extra twist.
        EXPECT_NEAR(angle, Vec3::Angle(c.from, c.to), 0.05f);
    }
    // A zero vector has no direction to turn from, so nothing turns.
    EXPECT_TRUE(SameRotation(Quat::FromToRotation(Vec3::zero(), Vec3::up()), Quat::identity()));
}

// --- Angle, equality ------------------------------------------------------------------------

struct AngleCase {
    // The turn put between the two rotations. The measured angle never exceeds 180, so 270 is
    // expected back as 90.
    float degrees;
    float expected;
};

std::ostream& operator<<(std::ostream& os, const AngleCase& c) { return os << c.degrees << " degrees"; }

class QuatAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(QuatAngle, MeasuresTheTurnBetween) {
    const auto [degrees, expected] = GetParam();
    const Quat a = Quat::Euler(20, 40, 60);
    // The base rotation a is no special case, and the axis is deliberately left at a length other
    // than 1, which AngleAxis must cope with.
    const Quat b = Quat::AngleAxis(degrees, Vec3{1, -2, 0.5f}) * a;
    EXPECT_NEAR(Quat::Angle(a, b), expected, 0.01f);
    EXPECT_NEAR(Quat::Angle(b, a), expected, 0.01f);
}

// Below ~0.16 degrees (|dot| > 0.999999) the turn reads as none.
INSTANTIATE_TEST_SUITE_P(Quat, QuatAngle,
                         ::testing::Values(AngleCase{0, 0}, AngleCase{0.01f, 0}, AngleCase{0.1f, 0}, AngleCase{1, 1},
                                           AngleCase{45, 45}, AngleCase{90, 90}, AngleCase{180, 180},
                                           AngleCase{270, 90}));

TEST(Quat, AngleAndEqualityIgnoreTheSignOfTheQuaternion) {
    const Quat q = Quat::Euler(10, 70, 0);
    // Negating all four components gives the same rotation, but the dot product with q becomes -1,
    // so its absolute value has to be used.
    const Quat negated{-q.x, -q.y, -q.z, -q.w};
    EXPECT_FLOAT_EQ(Quat::Angle(q, negated), 0.0f);
    EXPECT_TRUE(q == negated);
    // A turn of 0.1 degrees gives a dot product of about 0.9999996 and still counts as equal; 1
    // degree gives about 0.99996 and does not.
    EXPECT_TRUE(q == Quat::AngleAxis(0.1f, Vec3::up()) * q);
    EXPECT_TRUE(q != Quat::AngleAxis(1.0f, Vec3::up()) * q);
}

// --- Blends ---------------------------------------------------------------------------------

TEST(Quat, LerpAndSlerpClampTheFactor) {
    const Quat a = Quat::Euler(0, 10, 0);
    const Quat b = Quat::Euler(0, 100, 0);
    // Both blends have the same signature, so one loop can check them through a function pointer.
    for (auto blend : {&Quat::Lerp, &Quat::Slerp}) {
        EXPECT_TRUE(SameRotation(blend(a, b, 0), a));
        EXPECT_TRUE(SameRotation(blend(a, b, 1), b));
        EXPECT_TRUE(SameRotation(blend(a, b, -1), a));
        EXPECT_TRUE(SameRotation(blend(a, b, 2), b));
        // Halfway, both blends agree by symmetry. At 0.3 they would not, so the next check asks
        // only for unit length.
        EXPECT_TRUE(SameRotation(blend(a, b, 0.5f), Quat::Euler(0, 55, 0)));
        const Quat mid = blend(a, b, 0.3f);
        EXPECT_NEAR(Quat::Dot(mid, mid), 1.0f, 1e-5f);
    }
    // Unclamped blends run on past b; only the spherical one keeps an even speed doing so.
    EXPECT_GT(Quat::Angle(a, Quat::LerpUnclamped(a, b, 2)), 100.0f);
    EXPECT_TRUE(SameRotation(Quat::SlerpUnclamped(a, b, 2), Quat::Euler(0, 190, 0)));
}

TEST(Quat, SlerpTurnsAtConstantSpeed) {
    const Quat a = Quat::identity();
    const Quat b = Quat::AngleAxis(120, Vec3{0, 1, 1});
    for (float t : {0.1f, 0.25f, 0.6f, 0.9f}) {
        // The angle from the start grows in proportion to t: at 0.25 it is 30 of the 120 degrees.
        EXPECT_NEAR(Quat::Angle(a, Quat::Slerp(a, b, t)), 120 * t, 0.02f) << "t " << t;
    }
}

TEST(Quat, BlendsTakeTheShorterWay) {
    const Quat a = Quat::Euler(0, 10, 0);
    const Quat b = Quat::Euler(0, 30, 0);
    // The same rotation as b, but its dot product with a is negative. A blend that did not flip
    // the sign would go the long way and reach a yaw of 200 halfway instead of 20.
    const Quat farSign{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(SameRotation(Quat::Lerp(a, farSign, 0.5f), Quat::Euler(0, 20, 0)));
    EXPECT_TRUE(SameRotation(Quat::Slerp(a, farSign, 0.5f), Quat::Euler(0, 20, 0)));
    // 350 degrees of yaw is 10 degrees the other way.
    EXPECT_TRUE(SameRotation(Quat::Slerp(Quat::identity(), Quat::Euler(0, 350, 0), 0.5f), Quat::Euler(0, -5, 0)));
}

TEST(Quat, RotateTowardsStepsWithoutOvershoot) {
    const Quat from = Quat::identity();
    const Quat to = Quat::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quat::RotateTowards(from, to, 10), Quat::Euler(0, 10, 0)));
    EXPECT_TRUE(SameRotation(Quat::RotateTowards(from, to, 500), to));
    // With no angle left to cover, the step must not be divided by zero.
    EXPECT_TRUE(SameRotation(Quat::RotateTowards(to, to, 5), to));
    Quat q = from;
    // Three steps reach 75 degrees, the fourth is cut short at 90, and the other six must leave
    // the rotation resting there.
    for (int i = 0; i < 10; ++i) q = Quat::RotateTowards(q, to, 25);
    EXPECT_TRUE(SameRotation(q, to));
}

TEST(Quat, NormalizedHasUnitLengthAndZeroBecomesIdentity) {
    const Quat n = Quat{1, 2, 3, 4}.normalized();
    EXPECT_NEAR(Quat::Dot(n, n), 1.0f, 1e-6f);
    // These components are a tenth of those above, and scaling must not change the rotation.
    EXPECT_TRUE(SameRotation(n, Quat{0.1f, 0.2f, 0.3f, 0.4f}.normalized()));
    Quat z{0, 0, 0, 0};
    // Normalize changes the object in place, unlike normalized(), and needs the same fallback for
    // zero length.
    z.Normalize();
    EXPECT_TRUE(SameRotation(z, Quat::identity()));
}

}  // namespace
}  // namespace engine
