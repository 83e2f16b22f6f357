#pragma once

namespace engine {

// Registers the physics components (RigidBody, the colliders, WheelCollider) and the Physics
// services with the type registry, so scenes and prefabs can carry them. Call once before
// loading data: a static library drops registrations nothing refers to.
void RegisterPhysicsTypes();

}  // namespace engine
