#include "engine/render/shadow_fit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::CameraView;
using engine::FitShadow;
using engine::Float3;
using engine::Float4;
using engine::ShadowFit;

constexpr int kTexels = 1024;
constexpr Float3 kSun{0.35f, -1.0f, 0.45f};

// A turn about the vertical by `degrees`, as a quaternion.
Float4 Yaw(float degrees) {
    const float half = degrees * 3.14159265f / 360.0f;
    return {0, std::sin(half), 0, std::cos(half)};
}

// Where a world point lands in the map, in texels from its corner, and its depth in -1..1.
Float3 InMap(const ShadowFit& fit, Float3 p) {
    const engine::Vec4f c = fit.lightViewProjection.TransformPoint(p.x, p.y, p.z);
    return {(c.x * 0.5f + 0.5f) * kTexels, (c.y * 0.5f + 0.5f) * kTexels, c.z};
}

CameraView Camera(float fov, Float4 rotation, Float3 position = {12.3f, 1.7f, -40.6f}) {
    CameraView camera;
    camera.position = position;
    camera.rotation = rotation;
    camera.fieldOfView = fov;
    camera.nearPlane = 0.1f;
    camera.farPlane = 1200.0f;
    return camera;
}

TEST(ShadowFit, HoldsTheNearPartOfTheViewWhateverTheLens) {
    struct Case { float fov; float depth; };
    // A wide view and a scope's narrow one, which sees further and so gets shadows further out.
    for (const Case c : {Case{65.0f, 40.0f}, Case{8.0f, 200.0f}}) {
        SCOPED_TRACE(c.fov);
        const CameraView camera = Camera(c.fov, Yaw(30.0f));
        const ShadowFit fit = FitShadow(camera, 16.0f / 9.0f, kSun, 45.0f, kTexels);
        const float tanY = std::tan(c.fov * 3.14159265f / 360.0f), tanX = tanY * 16.0f / 9.0f;
        const float s = std::sin(30.0f * 3.14159265f / 180.0f), co = std::cos(30.0f * 3.14159265f / 180.0f);
        for (const float d : {0.5f, c.depth * 0.5f, c.depth}) {
            for (const float sx : {-1.0f, 1.0f}) {
                for (const float sy : {-1.0f, 1.0f}) {
                    // A corner of the view at distance d, in the camera's turned frame.
                    const float lx = sx * tanX * d, ly = sy * tanY * d;
                    const Float3 p{camera.position.x + co * lx + s * d, camera.position.y + ly,
                                   camera.position.z - s * lx + co * d};
                    const Float3 m = InMap(fit, p);
                    EXPECT_GE(m.x, 0.0f);
                    EXPECT_LE(m.x, kTexels);
                    EXPECT_GE(m.y, 0.0f);
                    EXPECT_LE(m.y, kTexels);
                    EXPECT_GT(m.z, -1.0f);
                    EXPECT_LT(m.z, 1.0f);
                }
            }
        }
    }
}

TEST(ShadowFit, CasterAboveTheViewStillFallsInsideTheDepthRange) {
    const CameraView camera = Camera(65.0f, Yaw(0.0f));
    const ShadowFit fit = FitShadow(camera, 16.0f / 9.0f, {0, -1, 0}, 45.0f, kTexels, 60.0f);
    // Straight up from a point in view, 40 units higher than the sphere reaches.
    const Float3 below{fit.centre.x, fit.centre.y, fit.centre.z};
    const Float3 above{fit.centre.x, fit.centre.y + fit.radius + 40.0f, fit.centre.z};
    EXPECT_GT(InMap(fit, above).z, -1.0f);
    EXPECT_LT(InMap(fit, above).z, InMap(fit, below).z);  // nearer the sun, so drawn over it
}

TEST(ShadowFit, TexelsStayOnTheGroundAsTheCameraTurnsAndMoves) {
    // Edges crawl when the grid under the world slides by part of a texel between frames: a
    // fixed point must keep its place within its texel however the camera turns or walks.
    const Float3 point{15.0f, 0.0f, -20.0f};
    const ShadowFit first = FitShadow(Camera(65.0f, Yaw(0.0f)), 16.0f / 9.0f, kSun, 45.0f, kTexels);
    const Float3 a = InMap(first, point);
    for (const float yaw : {7.3f, 41.0f, -63.5f}) {
        for (const Float3 position : {Float3{12.3f, 1.7f, -40.6f}, Float3{13.01f, 1.7f, -39.77f}}) {
            SCOPED_TRACE(yaw);
            const ShadowFit fit = FitShadow(Camera(65.0f, Yaw(yaw), position), 16.0f / 9.0f, kSun, 45.0f, kTexels);
            EXPECT_FLOAT_EQ(fit.radius, first.radius);
            const Float3 b = InMap(fit, point);
            const float fx = std::fmod(b.x - a.x + 1000.0f, 1.0f), fy = std::fmod(b.y - a.y + 1000.0f, 1.0f);
            EXPECT_NEAR(std::min(fx, 1.0f - fx), 0.0f, 0.02f);
            EXPECT_NEAR(std::min(fy, 1.0f - fy), 0.0f, 0.02f);
        }
    }
}

}  // namespace
