/*
 * Keeps active cameras in a shared registry and converts between world points, viewport positions
 * and rays. Activation adds a camera through its slot, deactivation and destruction take it out,
 * and main() searches the registry on each call. ViewportPointToRay undoes the mapping
 * WorldToViewportPoint applies, and the pixel version goes through it.
 */
#include "engine/render/camera.h"

#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

Camera::Camera() = default;

Camera::~Camera() { detail::Cameras().Remove(_slot); }

void Camera::OnActivate() { detail::Cameras().Add(this, _slot); }
void Camera::OnDeactivate() { detail::Cameras().Remove(_slot); }

Camera* Camera::main() {
    const auto& cameras = detail::Cameras();
    Camera* best = nullptr;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        Camera* c = cameras[i];
        if (c->destroyed()) continue;
        // The comparison is strict, so among equal depths the camera met first in the registry
        // wins.
        if (!best || c->depth > best->depth) best = c;
    }
    return best;
}

CameraView Camera::view() const {
    CameraView v;
    const Transform* t = transform();
    const Vec3 p = t->position();
    const Quat q = t->rotation();
    v.position = {p.x, p.y, p.z};
    v.rotation = {q.x, q.y, q.z, q.w};
    v.fieldOfView = fieldOfView;
    v.nearPlane = nearClipPlane;
    v.farPlane = farClipPlane;
    v.viewport = rect;
    v.clear = clear;
    v.lens = lens;
    return v;
}

float Camera::aspectFor(int screenWidth, int screenHeight) const {
    // At least one pixel a side keeps the ratio finite. A 1920 x 1080 screen with rect.width 0.5
    // gives 960 / 1080, about 0.89.
    const float w = std::max(1.0f, static_cast<float>(screenWidth) * rect.width);
    const float h = std::max(1.0f, static_cast<float>(screenHeight) * rect.height);
    return w / h;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world, float aspect) const {
    const CameraView v = view();
    const Mat4 viewProjection = v.projection(aspect) * v.view();
    const Vec4f clip = viewProjection * Vec4f{world.x, world.y, world.z, 1.0f};
    const Vec3 local = transform()->InverseTransformPoint(world);
    // A zero w cannot be divided by, so such a point gets the window's middle.
    if (clip.w == 0.0f) return {0.5f, 0.5f, local.z};
    return {rect.x + (clip.x / clip.w * 0.5f + 0.5f) * rect.width,
            rect.y + (clip.y / clip.w * 0.5f + 0.5f) * rect.height, local.z};
}

Ray Camera::ViewportPointToRay(Vec3 viewport, float aspect) const {
    // Back from the viewport to the camera's normalised device square, then out along the
    // frustum: a view-space point at depth 1 whose projection lands there.
    const float rw = rect.width != 0.0f ? rect.width : 1.0f;
    const float rh = rect.height != 0.0f ? rect.height : 1.0f;
    const float ndcX = (viewport.x - rect.x) / rw * 2.0f - 1.0f;
    const float ndcY = (viewport.y - rect.y) / rh * 2.0f - 1.0f;
    const float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    const Vec3 atDepthOne{ndcX * tanHalf * aspect, ndcY * tanHalf, 1.0f};
    const Transform* t = transform();
    const Quat q = t->rotation();
    Ray ray;
    // Scaled before normalising, so the origin lies on the near plane off-centre too: (1, 0, 1)
    // with near 0.3 starts at (0.3, 0, 0.3).
    ray.origin = t->position() + q * (atDepthOne * nearClipPlane);
    ray.direction = (q * atDepthOne).normalized();
    return ray;
}

Ray Camera::ScreenPointToRay(Vec2 screen, int screenWidth, int screenHeight) const {
    const float w = static_cast<float>(std::max(1, screenWidth));
    const float h = static_cast<float>(std::max(1, screenHeight));
    // Pixels are divided by the whole screen, not the camera's part; ViewportPointToRay takes rect
    // into account.
    return ViewportPointToRay({screen.x / w, screen.y / h, 0.0f}, aspectFor(screenWidth, screenHeight));
}

}  // namespace engine
