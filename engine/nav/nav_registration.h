#pragma once

namespace engine {

// Registers NavMeshSurface and NavAgent with the type registry. Call once before loading data.
void RegisterNavTypes();

}  // namespace engine
