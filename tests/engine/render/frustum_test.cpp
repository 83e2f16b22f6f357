/*
 * Checks how boxes are moved and culled. TransformBounds must return an axis-aligned box around
 * the transformed one, and Frustum, built from a projection and a view matrix, must keep boxes
 * that reach into view and reject those beyond one of its planes.
 */
#include "engine/render/frustum.h"

#include "engine/render/camera_view.h"

#include <gtest/gtest.h>

namespace {

using engine::Aabb;
using engine::CameraView;
using engine::Frustum;
using engine::Mat4;

constexpr float kHalfSqrt2 = 0.70710678f;

TEST(TransformBounds, RotationAndScaleGrowTheBox) {
    const Aabb unit{{-1, -1, -1}, {1, 1, 1}};
    // 45 degrees about y: the footprint's half-width becomes the half-diagonal.
    const float s = 0.38268343f, w = 0.92387953f;
    // A quaternion stores half the angle, so s and w are the sine and cosine of 22.5 degrees.
    const Aabb turned = engine::TransformBounds(unit, Mat4::Pose(5, 0, 0, 0, s, 0, w));
    EXPECT_NEAR(turned.min.x, 5 - 1.41421356f, 1e-5f);
    EXPECT_NEAR(turned.max.z, 1.41421356f, 1e-5f);
    EXPECT_NEAR(turned.max.y, 1.0f, 1e-5f);
    const Aabb offCentre{{0, 0, 0}, {2, 1, 1}};
    // A negative scale swaps the ends: x from 0 to 2 becomes 0 to -6, so minimum and maximum must
    // be chosen again.
    const Aabb scaled = engine::TransformBounds(offCentre, Mat4::Scale(-3, 1, 1));
    EXPECT_NEAR(scaled.min.x, -6.0f, 1e-5f);
    EXPECT_NEAR(scaled.max.x, 0.0f, 1e-5f);
}

TEST(Frustum, KeepsBoxesInViewOnly) {
    CameraView camera;
    camera.position = {0, 0, 0};
    camera.rotation = {0, kHalfSqrt2, 0, kHalfSqrt2};  // looking along +x
    camera.nearPlane = 1;
    camera.farPlane = 100;
    // The view matrix applies first, then the projection.
    const Frustum frustum(camera.projection(1.0f) * camera.view());
    struct Case {
        const char* name;
        Aabb box;
        bool inside;
    };
    // The last two rows pin the side edge from both sides: at x = 11 it must lie between z = -5.5
    // and z = -6.5.
    const Case cases[] = {
        {"ahead", {{9, -1, -1}, {11, 1, 1}}, true},
        {"behind", {{-11, -1, -1}, {-9, 1, 1}}, false},
        {"straddling the near plane", {{0.5f, -0.1f, -0.1f}, {1.5f, 0.1f, 0.1f}}, true},
        {"inside the near plane", {{0.1f, -0.1f, -0.1f}, {0.5f, 0.1f, 0.1f}}, false},
        {"past the far plane", {{101, -1, -1}, {103, 1, 1}}, false},
        {"far off to the side", {{9, -1, 30}, {11, 1, 32}}, false},
        {"above the top edge", {{10, 12, -1}, {11, 13, 1}}, false},
        {"reaching over the side edge", {{10, -1, -7}, {11, 1, -5.5f}}, true},
        {"just beside the side edge", {{10, -1, -8}, {11, 1, -6.5f}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frustum.Intersects(c.box), c.inside) << c.name;
    }
}

}  // namespace
