/*
 * Gives render code one shared registry per component kind; forward declarations spare its
 * includers the component headers.
 */
#pragma once

#include "engine/core/active_registry.h"

namespace engine {

class Camera;
class MeshRenderer;
class ParticleEffect;
class Light;

namespace detail {

ActiveRegistry<Camera>& Cameras();
ActiveRegistry<MeshRenderer>& MeshRenderers();
ActiveRegistry<ParticleEffect>& ParticleEffects();
ActiveRegistry<Light>& Lights();

}  // namespace detail
}  // namespace engine
