#pragma once

#include "engine/nav/nav_geometry.h"

#include <cstdint>

namespace engine {

class Engine;
class GameObject;

// Which scene objects a navigation mesh is built from. Only static things count: active
// objects with no rigid body on them or above them, and no collider that is a trigger.
struct NavSources {
    // Layers whose colliders and drawn meshes are ground: their upward faces may be walked.
    uint32_t walkableLayers = 0xffffffffu;
    // Layers whose colliders and drawn meshes only take room (rocks, wrecks, walls).
    uint32_t obstacleLayers = 0;
    // Drawn meshes count as well as colliders (a drawn terrain is the ground).
    bool useRenderers = true;
    // With `bounded`, only triangles reaching over the rectangle from (lowX, lowZ) to
    // (highX, highZ) are taken.
    bool bounded = false;
    float lowX = 0, highX = 0, lowZ = 0, highZ = 0;
};

// Gathers the world triangles of every static collider and drawn mesh on the chosen layers of
// the engine's scene into `out` (which is not cleared first).
void CollectNavGeometry(const Engine& engine, const NavSources& sources, NavGeometry& out);

// The triangles of one object's colliders and drawn mesh, as CollectNavGeometry takes them
// (within the sources' rectangle when they have one).
void AddObjectGeometry(const GameObject& object, bool blocking, bool useRenderers, NavGeometry& out);
void AddObjectGeometry(const GameObject& object, bool blocking, const NavSources& sources, NavGeometry& out);

}  // namespace engine
