#pragma once

#include "engine/core/component.h"
#include "engine/math/vec3.h"
#include "engine/core/layers.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_scene_geometry.h"

namespace engine {

// Says that the scene has a navigation mesh and how its agents walk. The mesh is built from
// the scene's static colliders and drawn meshes on the chosen layers when the scene has
// loaded (at this component's start, or at the first question an agent asks before then), and
// its build time is logged. One surface per scene; a second one is ignored with a warning.
class NavMeshSurface final : public Component {
public:
    // The ground, whose upward faces may be walked.
    LayerMask walkableLayers;
    // What only stands in the way.
    LayerMask obstacleLayers{0};
    // Drawn meshes count as well as colliders.
    bool useRenderers = true;
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    // Degrees.
    float agentSlope = 45.0f;
    // Voxel edge; 0 picks half the agent radius.
    float cellSize = 0.0f;
    // Voxels along a tile's side.
    int tileSize = 64;
    // Only ground and obstacles over this box (seen from above; centre and size in the world)
    // count, so a map's far hills that nothing walks cost the build nothing. A size of 0 on
    // either side: everything.
    Vec3 volumeCenter;
    Vec3 volumeSize;

    // What the mesh is built from, and how, as these fields say.
    [[nodiscard]] NavSources sources() const;
    [[nodiscard]] NavBuildSettings buildSettings() const;

    // Builds the mesh again from the scene as it is now.
    void Rebuild();

    void OnActivate() override;
    void OnStart() override;
    void OnDeactivate() override;
};

}  // namespace engine
