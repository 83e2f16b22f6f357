#pragma once

#include "engine/core/component.h"
#include "engine/math/ray.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/render/camera_view.h"
#include "engine/render/render_registry.h"

namespace engine {

// A view into the scene. Active cameras (enabled, on an active object) draw in order of
// depth, lowest first; the highest-depth one is the main view.
class Camera final : public Component {
public:
    Camera();
    Camera(const Camera&) = default;
    ~Camera() override;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;
    ViewportRect rect;           // part of the screen, 0..1 from the bottom left
    CameraClear clear = CameraClear::Sky;
    // An eyepiece's round field and dark edge over the view, 0 (none) to 1 (CameraView::lens).
    float lens = 0.0f;

    // The active camera with the highest depth, or null.
    [[nodiscard]] static Camera* main();

    // What the renderer needs for one draw, from the transform's world pose.
    [[nodiscard]] CameraView view() const;
    // Width over height of the camera's part of a screen of that many pixels.
    [[nodiscard]] float aspectFor(int screenWidth, int screenHeight) const;
    // World point to viewport (0..1 from the bottom left; z is the distance in front) for a
    // screen of that aspect.
    [[nodiscard]] Vec3 WorldToViewportPoint(Vec3 world, float aspect) const;
    // The ray from the near plane through a viewport point (x, y as WorldToViewportPoint gives
    // them; z is not used), for a screen of that aspect. Its direction is unit length.
    [[nodiscard]] Ray ViewportPointToRay(Vec3 viewport, float aspect) const;
    // The same through a point in pixels (y up) of a screen of that size.
    [[nodiscard]] Ray ScreenPointToRay(Vec2 screen, int screenWidth, int screenHeight) const;

    void OnActivate() override;
    void OnDeactivate() override;

private:
    RegistrySlot _slot;
};

}  // namespace engine
