// Rays through the camera's viewport and screen, checked against the camera's own projection.
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Camera;
using engine::Ray;
using engine::Vec2;
using engine::Vec3;

class CameraRay : public testing_support::EngineFixture {
protected:
    // The angles are in degrees. The returned camera belongs to a new object, which a caller can
    // destroy through gameObject().
    Camera* MakeCamera(Vec3 position, Vec3 euler) {
        engine::GameObject* o = Make("camera");
        o->transform()->set_position(position);
        o->transform()->set_eulerAngles(euler);
        return o->AddComponent<Camera>();
    }
};

// The rect is in fractions of the screen, and a row with {} keeps its default. The name goes into
// the failure trace, since all rows run in one test.
struct RayCase {
    std::string name;
    Vec3 position;
    Vec3 euler;
    float fieldOfView;
    engine::ViewportRect rect;
    float aspect;
};

TEST_F(CameraRay, ViewportRayPointsProjectBackToTheirViewportPoint) {
    const RayCase cases[] = {
        {"level at the origin", {0, 0, 0}, {0, 0, 0}, 60, {}, 16.0f / 9.0f},
        {"turned, raised and tilted", {5, 2, -3}, {20, 135, 10}, 45, {}, 4.0f / 3.0f},
        {"narrow lens on a right half", {-1, 7, 4}, {-30, -60, 0}, 10, {0.5f, 0.0f, 0.5f, 1.0f}, 1.0f},
        {"looking straight down", {0, 50, 0}, {90, 0, 0}, 70, {0.1f, 0.2f, 0.6f, 0.5f}, 2.0f},
    };
    // These are fractions of the camera's rect, not of the screen: its centre, two opposite
    // corners and two uneven points that would expose swapped or mirrored axes.
    const Vec2 points[] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.2f, 0.9f}, {0.75f, 0.3f}};
    for (const RayCase& c : cases) {
        Camera* camera = MakeCamera(c.position, c.euler);
        camera->fieldOfView = c.fieldOfView;
        camera->rect = c.rect;
        for (Vec2 p : points) {
            // Viewport points inside the camera's rect, as WorldToViewportPoint reports them.
            const Vec3 viewport{c.rect.x + p.x * c.rect.width, c.rect.y + p.y * c.rect.height, 0};
            // For the right-half rect {0.5, 0, 0.5, 1}, the point (0.75, 0.3) becomes x = 0.5 +
            // 0.75 * 0.5 = 0.875 and y = 0.3.
            const Ray ray = camera->ViewportPointToRay(viewport, c.aspect);
            SCOPED_TRACE(c.name + " at " + std::to_string(p.x) + ", " + std::to_string(p.y));
            EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
            // Starting from zero makes the first pass demand a positive depth at distance 0, so
            // the ray's origin must already lie in front of the camera. Later passes demand that
            // depth keeps growing.
            float lastDepth = 0;
            for (float distance : {0.0f, 1.0f, 25.0f, 400.0f}) {
                const Vec3 back = camera->WorldToViewportPoint(ray.GetPoint(distance), c.aspect);
                EXPECT_NEAR(back.x, viewport.x, 1e-3f) << "distance " << distance;
                EXPECT_NEAR(back.y, viewport.y, 1e-3f) << "distance " << distance;
                EXPECT_GT(back.z, lastDepth) << "the ray runs away from the camera, distance " << distance;
                lastDepth = back.z;
            }
        }
        // Each row makes its own camera, so the old one goes before the next is built.
        engine::DestroyImmediate(camera->gameObject());
    }
}

TEST_F(CameraRay, CentreRayStartsOnTheNearPlaneAlongTheForwardAxis) {
    Camera* camera = MakeCamera({3, 1, 2}, {15, -40, 0});
    camera->nearClipPlane = 0.5f;
    // The z of 123 must have no effect: the expected origin below depends only on the near plane's
    // distance.
    const Ray ray = camera->ViewportPointToRay({0.5f, 0.5f, 123.0f}, 1.5f);
    const Vec3 forward = camera->transform()->forward();
    // With the near plane at 0.5, the centre ray starts half a unit ahead of the camera's
    // position.
    const Vec3 expectedOrigin = Vec3{3, 1, 2} + forward * 0.5f;
    EXPECT_NEAR((ray.origin - expectedOrigin).magnitude(), 0.0f, 1e-5f);
    EXPECT_NEAR((ray.direction - forward).magnitude(), 0.0f, 1e-5f);
}

TEST_F(CameraRay, ScreenPointRayIsTheViewportRayOfThatFractionOfTheScreen) {
    struct ScreenCase {
        Vec2 pixel;
        Vec3 viewport;
    };
    Camera* camera = MakeCamera({0, 2, 0}, {10, 30, 0});
    camera->rect = {0.25f, 0.0f, 0.5f, 1.0f};
    const int width = 1920, height = 1080;
    // Both kinds of ray need the same aspect, or they would differ even with a correct pixel
    // conversion.
    const float aspect = camera->aspectFor(width, height);
    // Pixels are measured over the whole screen, not over the camera's rect: 1200 / 1920 = 0.625
    // and 270 / 1080 = 0.25. Pixel 480 is therefore x = 0.25, the rect's left edge, and y grows
    // upwards in both systems.
    for (const ScreenCase& c : {ScreenCase{{960, 540}, {0.5f, 0.5f, 0}}, ScreenCase{{480, 0}, {0.25f, 0.0f, 0}},
                                ScreenCase{{1440, 1080}, {0.75f, 1.0f, 0}}, ScreenCase{{1200, 270}, {0.625f, 0.25f, 0}}}) {
        const Ray fromScreen = camera->ScreenPointToRay(c.pixel, width, height);
        const Ray fromViewport = camera->ViewportPointToRay(c.viewport, aspect);
        SCOPED_TRACE(std::to_string(c.pixel.x) + ", " + std::to_string(c.pixel.y));
        EXPECT_NEAR((fromScreen.origin - fromViewport.origin).magnitude(), 0.0f, 1e-5f);
        EXPECT_NEAR((fromScreen.direction - fromViewport.direction).magnitude(), 0.0f, 1e-5f);
        // Projecting back guards against the two ray functions agreeing with each other on a wrong
        // ray.
        const Vec3 back = camera->WorldToViewportPoint(fromScreen.GetPoint(10), aspect);
        EXPECT_NEAR(back.x, c.viewport.x, 1e-3f);
        EXPECT_NEAR(back.y, c.viewport.y, 1e-3f);
    }
}

}  // namespace
