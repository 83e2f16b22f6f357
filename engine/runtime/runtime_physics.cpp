#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/runtime_parts.h"

namespace engine::runtime_detail {

PhysicsWorld* InstallPhysics(Engine& engine) { return engine.AdoptModule(PhysicsWorld::Install(engine)); }

}  // namespace engine::runtime_detail
