#pragma once

namespace engine {

// Registers Camera, MeshRenderer, Light and ParticleEffect (and the colours, viewport and
// bursts they hold) with the type registry, and makes materials (materials/*.json) and mesh
// files loadable by content path. Call once before loading data.
void RegisterRenderTypes();

}  // namespace engine
