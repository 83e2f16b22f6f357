/*
 * Pins down the scalar helpers: clamping, interpolation, wrapping, angles in degrees and damped
 * motion. Many checks are static_asserts, so a wrong result stops the build, and those functions
 * must stay constexpr. The wrapping, angle and damping checks run as ordinary tests with a
 * tolerance.
 */
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(Mathf, ClampsAndLerps) {
    static_assert(Mathf::Clamp(5, 0, 3) == 3 && Mathf::Clamp(-1, 0, 3) == 0 && Mathf::Clamp(2, 0, 3) == 2);
    static_assert(Mathf::Clamp01(1.5f) == 1.0f && Mathf::Clamp01(-0.5f) == 0.0f);
    static_assert(Mathf::Lerp(10, 20, 0.25f) == 12.5f);
    static_assert(Mathf::Lerp(10, 20, 3) == 20 && Mathf::Lerp(10, 20, -3) == 10);
    // Unclamped, the factor runs past the ends: 10 + 10 * 3 = 40 and 10 + 10 * -1 = 0.
    static_assert(Mathf::LerpUnclamped(10, 20, 3) == 40 && Mathf::LerpUnclamped(10, 20, -1) == 0);
    static_assert(Mathf::InverseLerp(10, 20, 12.5f) == 0.25f);
    static_assert(Mathf::InverseLerp(10, 20, 30) == 1 && Mathf::InverseLerp(10, 20, 0) == 0);
    // A reversed range still works: (12.5 - 20) / (10 - 20) = 0.75.
    static_assert(Mathf::InverseLerp(20, 10, 12.5f) == 0.75f);
    // An empty range would divide zero by zero; the answer is fixed at 0.
    static_assert(Mathf::InverseLerp(5, 5, 5) == 0);
    static_assert(Mathf::Min(2, 3) == 2 && Mathf::Max(2.0f, 3.0f) == 3.0f && Mathf::Abs(-4) == 4);
}

TEST(Mathf, SignCountsZeroAsPositive) {
    static_assert(Mathf::Sign(0.0f) == 1.0f);
    static_assert(Mathf::Sign(-0.0f) == 1.0f);
    static_assert(Mathf::Sign(3.0f) == 1.0f && Mathf::Sign(-0.001f) == -1.0f);
}

TEST(Mathf, MoveTowardsStopsOnTheTarget) {
    static_assert(Mathf::MoveTowards(0, 10, 3) == 3);
    static_assert(Mathf::MoveTowards(0, 10, 30) == 10);
    static_assert(Mathf::MoveTowards(5, -5, 4) == 1);
    static_assert(Mathf::MoveTowards(5, 5, 1) == 5);
    // A negative step moves away from the target, and the stop at the target does not apply.
    static_assert(Mathf::MoveTowards(0, 10, -1) == -1);
}

TEST(Mathf, ApproximatelyIsRelative) {
    // The tolerance grows with the values: a gap of 0.5 is accepted at a million, while 0.001 is
    // too much at 1. Near zero it shrinks so far that 1e-30 still differs from 0.
    static_assert(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    static_assert(!Mathf::Approximately(1.0f, 1.001f));
    static_assert(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    static_assert(Mathf::Approximately(0.0f, 0.0f));
    static_assert(!Mathf::Approximately(0.0f, 1e-30f));
}

TEST(Mathf, RepeatAndPingPongWrap) {
    struct Case { float t, length, repeat, pingPong; };
    // Repeat has period length and PingPong twice that. For t = 4 and length 3, Repeat gives 4 - 3
    // = 1, and PingPong has turned back at 3 and reached 2. Negative input wraps upwards, so
    // Repeat(-1, 3) is 2.
    const Case table[] = {{0, 3, 0, 0}, {1, 3, 1, 1}, {4, 3, 1, 2}, {-1, 3, 2, 1}, {7.5f, 3, 1.5f, 1.5f}, {6, 3, 0, 0}};
    for (const Case& c : table) {
        SCOPED_TRACE(::testing::Message() << "t " << c.t);
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-5f);
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-5f);
    }
}

TEST(Mathf, AnglesTakeTheShorterWayRound) {
    struct Case { float a, b, delta; };
    // Whole turns drop out: -720 to 45 is 765, which leaves 45. An exact half turn comes out as
    // +180, and 190 becomes -170.
    const Case table[] = {{0, 90, 90}, {90, 0, -90}, {350, 10, 20}, {10, 350, -20}, {0, 180, 180},
                          {-720, 45, 45}, {1080, -30, -30}, {0, 190, -170}};
    for (const Case& c : table) {
        SCOPED_TRACE(::testing::Message() << c.a << " -> " << c.b);
        EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.delta, 1e-3f);
    }
    // The result is not wrapped: 350 plus half of the 20 degree difference is 360, not 0.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360, 1e-3f);
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 2), 370, 1e-3f);  // clamped: ends one turn on, on target
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355, 1e-3f);
    // A step larger than the remaining 20 degrees returns the target as given, 10 and not 370.
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 50), 10, 1e-3f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(10, 350, 5), 5, 1e-3f);
}

TEST(Mathf, SmoothDampSettlesWithoutOvershoot) {
    for (float target : {10.0f, -4.0f}) {
        SCOPED_TRACE(::testing::Message() << "target " << target);
        float value = 0;
        float velocity = 0;
        // 300 steps of 1/60 s are 5 seconds, many times the smoothing time of 0.3. The velocity
        // variable carries the motion from one call to the next.
        for (int i = 0; i < 300; ++i) {
            value = Mathf::SmoothDamp(value, target, velocity, 0.3f, 1.0f / 60.0f);
            // Multiplying by the target's sign lets one upper bound serve both the rising and the
            // falling case.
            EXPECT_LE(value * Mathf::Sign(target), std::abs(target) + 1e-4f) << "step " << i;
        }
        EXPECT_NEAR(value, target, 1e-3f);
    }
}

TEST(Mathf, SmoothDampHonoursMaxSpeedAndZeroSteps) {
    float value = 0;
    float velocity = 0;
    const float dt = 0.1f;
    for (int i = 0; i < 5; ++i) {
        const float before = value;
        value = Mathf::SmoothDamp(value, 1000, velocity, 0.5f, 2.0f, dt);
        // At most 2 units per second for 0.1 s, so 0.2 a step, though the target is 1000 away.
        EXPECT_LE(value - before, 2.0f * dt + 1e-4f);
    }
    const float v0 = velocity;
    // With no time passed both value and velocity must be exactly unchanged; dividing by the step
    // would break this.
    EXPECT_EQ(Mathf::SmoothDamp(value, 1000, velocity, 0.5f, 2.0f, 0.0f), value);
    EXPECT_EQ(velocity, v0);
}

}  // namespace
}  // namespace engine
