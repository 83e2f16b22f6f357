#include "engine/render/shadow_fit.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float Dot(Float3 a, Float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Float3 Cross(Float3 a, Float3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Float3 Normalized(Float3 v, Float3 fallback) {
    const float length = std::sqrt(Dot(v, v));
    return length > 1e-6f ? Float3{v.x / length, v.y / length, v.z / length} : fallback;
}

}  // namespace

ShadowFit FitShadow(const CameraView& camera, float aspect, Float3 lightDirection, float reach,
                    int resolution, float casterReach) {
    ShadowFit fit;
    const float fov = std::clamp(camera.fieldOfView, 1.0f, 170.0f);
    const float depth = std::min(reach * std::clamp(60.0f / fov, 1.0f, 5.0f), camera.farPlane);
    // The far rectangle's corners stand k * depth off the view axis.
    const float tanY = std::tan(fov * 3.14159265358979f / 360.0f);
    const float k = tanY * std::sqrt(1.0f + aspect * aspect);
    // The smallest sphere through the eye and the far corners, or around the far rectangle
    // alone when the lens is so wide that the eye is inside that one.
    const float along = k >= 1.0f ? depth : depth * (1.0f + k * k) / 2.0f;
    const float radius = std::ceil(k >= 1.0f ? k * depth : along);
    const Mat4 rotation = Mat4::Rotation(camera.rotation.x, camera.rotation.y, camera.rotation.z, camera.rotation.w);
    const Float3 forward{rotation.at(0, 2), rotation.at(1, 2), rotation.at(2, 2)};
    const Float3 centre{camera.position.x + forward.x * along, camera.position.y + forward.y * along,
                        camera.position.z + forward.z * along};

    const Float3 f = Normalized(lightDirection, Float3{0, -1, 0});
    const Float3 up = std::fabs(f.y) < 0.99f ? Float3{0, 1, 0} : Float3{0, 0, 1};
    const Float3 right = Normalized(Cross(up, f), Float3{1, 0, 0});
    const Float3 top = Cross(f, right);

    const int texels = std::max(resolution, 1);
    const float texel = 2.0f * radius / static_cast<float>(texels);
    // The centre in light space, moved onto the texel grid.
    const float cx = std::floor(Dot(centre, right) / texel) * texel;
    const float cy = std::floor(Dot(centre, top) / texel) * texel;
    const float near = Dot(centre, f) - radius - casterReach;
    const float far = Dot(centre, f) + radius;

    Mat4& m = fit.lightViewProjection;
    const float sx = 1.0f / radius, sz = 2.0f / (far - near);
    m.at(0, 0) = right.x * sx, m.at(0, 1) = right.y * sx, m.at(0, 2) = right.z * sx, m.at(0, 3) = -cx * sx;
    m.at(1, 0) = top.x * sx, m.at(1, 1) = top.y * sx, m.at(1, 2) = top.z * sx, m.at(1, 3) = -cy * sx;
    m.at(2, 0) = f.x * sz, m.at(2, 1) = f.y * sz, m.at(2, 2) = f.z * sz, m.at(2, 3) = -near * sz - 1.0f;
    m.at(3, 0) = 0, m.at(3, 1) = 0, m.at(3, 2) = 0, m.at(3, 3) = 1;
    fit.centre = centre;
    fit.radius = radius;
    fit.texelSize = texel;
    return fit;
}

}  // namespace engine
