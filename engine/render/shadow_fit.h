#pragma once

#include "engine/render/camera_view.h"
#include "engine/render/mat4.h"
#include "engine/render/types.h"

namespace engine {

// Where the sun's shadow map lies for one camera: an orthographic box along the light that holds
// the sphere around the near part of the camera's view. The sphere's size depends only on the
// lens, so it stays the same as the camera turns, and its centre moves in whole texels of the
// map, so the texels stay put on the ground and shadow edges do not crawl.
struct ShadowFit {
    Mat4 lightViewProjection;  // world to the map's clip space (x, y, depth in -1..1)
    Float3 centre;             // of the covered sphere, in the world
    float radius = 0.0f;       // of the covered sphere
    float texelSize = 0.0f;    // world units one texel of the map covers
};

// `reach`: how far along a camera of 60 degrees the shadows go; narrower lenses see further and
// get up to five times as much. `resolution`: texels a side. `casterReach`: how far up the light
// a caster outside the sphere may stand and still throw its shadow into it.
[[nodiscard]] ShadowFit FitShadow(const CameraView& camera, float aspect, Float3 lightDirection,
                                  float reach, int resolution, float casterReach = 60.0f);

}  // namespace engine
