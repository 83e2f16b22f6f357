/*
 * Declares the lists of cameras, mesh renderers, effects, lights and grass fields that the render
 * step walks through each frame.
 */
#pragma once

#include "engine/core/active_registry.h"

namespace engine {

class Camera;
class MeshRenderer;
class ParticleEffect;
class Light;
class GrassField;

namespace detail {

ActiveRegistry<Camera>& Cameras();
ActiveRegistry<MeshRenderer>& MeshRenderers();
ActiveRegistry<ParticleEffect>& ParticleEffects();
ActiveRegistry<Light>& Lights();
ActiveRegistry<GrassField>& GrassFields();

}  // namespace detail
}  // namespace engine
