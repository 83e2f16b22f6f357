#include "engine/render/mat4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Mat4;
using engine::Vec4f;

constexpr float kHalfSqrt2 = 0.70710678f;

TEST(Mat4, PerspectiveLooksAlongPositiveZ) {
    const Mat4 p = Mat4::Perspective(90.0f, 2.0f, 1.0f, 100.0f);
    const Vec4f nearCentre = p * Vec4f{0, 0, 1, 1};
    const Vec4f farCentre = p * Vec4f{0, 0, 100, 1};
    EXPECT_NEAR(nearCentre.z / nearCentre.w, -1.0f, 1e-5f);
    EXPECT_NEAR(farCentre.z / farCentre.w, 1.0f, 1e-5f);
    // 90 degrees vertical: the top edge is at y = z; aspect 2: the right edge at x = 2z.
    const Vec4f corner = p * Vec4f{20, 10, 10, 1};
    EXPECT_NEAR(corner.x / corner.w, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y / corner.w, 1.0f, 1e-5f);
    // Behind the camera w turns negative, so clipping removes it.
    EXPECT_LT((p * Vec4f{0, 0, -5, 1}).w, 0.0f);
}

TEST(Mat4, YawTurnsForwardToTheRight) {
    // 90 degrees about +y in the left-handed world: forward (+z) becomes right (+x).
    const Mat4 r = Mat4::Rotation(0, kHalfSqrt2, 0, kHalfSqrt2);
    const Vec4f v = r.TransformPoint(0, 0, 1);
    EXPECT_NEAR(v.x, 1.0f, 1e-5f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    EXPECT_NEAR(v.z, 0.0f, 1e-5f);
}

TEST(Mat4, InversePoseUndoesPose) {
    const float q[4] = {0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f};  // unit
    const Mat4 pose = Mat4::Pose(3, -2, 7, q[0], q[1], q[2], q[3]);
    const Mat4 inverse = Mat4::InversePose(3, -2, 7, q[0], q[1], q[2], q[3]);
    const Mat4 product = inverse * pose;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_NEAR(product.at(row, column), row == column ? 1.0f : 0.0f, 1e-5f);
        }
    }
    // The camera's own position lands on the view-space origin.
    const Vec4f origin = inverse.TransformPoint(3, -2, 7);
    EXPECT_NEAR(origin.x, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.z, 0.0f, 1e-5f);
}

TEST(Mat4, PoseScalesThenRotatesThenMoves) {
    const Mat4 m = Mat4::Pose(10, 0, 0, 0, kHalfSqrt2, 0, kHalfSqrt2, 2, 1, 1);
    const Vec4f v = m.TransformPoint(1, 0, 0);  // scaled to 2, turned to -z, moved by +10 x
    EXPECT_NEAR(v.x, 10.0f, 1e-5f);
    EXPECT_NEAR(v.z, -2.0f, 1e-5f);
    const Mat4 composed = Mat4::Translation(10, 0, 0) *
                          Mat4::Rotation(0, kHalfSqrt2, 0, kHalfSqrt2) * Mat4::Scale(2, 1, 1);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], composed.m[i], 1e-5f);
}

}  // namespace
