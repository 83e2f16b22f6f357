/*
 * Registers active lights and packs one light's settings, with the direction its object faces,
 * into the Environment a renderer takes.
 */
#include "engine/render/light.h"

#include "engine/core/transform.h"

namespace engine {

Light::Light() = default;

Light::~Light() { detail::Lights().Remove(_slot); }

void Light::OnActivate() { detail::Lights().Add(this, _slot); }
void Light::OnDeactivate() { detail::Lights().Remove(_slot); }

Environment Light::environment() const {
    Environment e;
    // Read from the transform at each call, so turning the object turns the light.
    const Vec3 d = transform()->forward();
    e.lightDirection = {d.x, d.y, d.z};
    // Intensity is folded into the colour and not clamped: 0.9 at intensity 2 becomes 1.8. Alpha
    // stays 1.
    e.lightColor = {color.r * intensity, color.g * intensity, color.b * intensity, 1.0f};
    e.ambient = ambient;
    e.fog = fog;
    e.fogColor = fogColor;
    e.fogDensity = fogDensity;
    e.fogStart = fogStart;
    e.fogEnd = fogEnd;
    e.skyTop = skyTop;
    e.skyBottom = skyBottom;
    e.groundBounce = groundBounce;
    e.exposure = exposure;
    e.sunSize = sunSize;
    e.hillsColor = hillsColor;
    e.hillsHeight = hillsHeight;
    e.hillsSeed = hillsSeed;
    return e;
}

}  // namespace engine
