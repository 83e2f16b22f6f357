/*
 * Turns a surface's fields into the inputs of a build and reports the surface's activation, start
 * and deactivation to the current NavSystem, which owns the mesh; without a current system those
 * calls do nothing.
 */
#include "engine/nav/nav_mesh_surface.h"

#include "engine/nav/nav_system.h"

namespace engine {

NavSources NavMeshSurface::sources() const {
    NavSources s;
    s.walkableLayers = walkableLayers.value;
    s.obstacleLayers = obstacleLayers.value;
    s.useRenderers = useRenderers;
    // Both sides must be positive to bound the build, and the box's height plays no part. A centre
    // x of 10 with a size of 40 gives -10 to 30.
    if (volumeSize.x > 0 && volumeSize.z > 0) {
        s.bounded = true;
        s.lowX = volumeCenter.x - volumeSize.x * 0.5f;
        s.highX = volumeCenter.x + volumeSize.x * 0.5f;
        s.lowZ = volumeCenter.z - volumeSize.z * 0.5f;
        s.highZ = volumeCenter.z + volumeSize.z * 0.5f;
    }
    return s;
}

NavBuildSettings NavMeshSurface::buildSettings() const {
    NavBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentClimb = agentClimb;
    s.agentSlope = agentSlope;
    s.cellSize = cellSize;
    s.tileSize = tileSize;
    return s;
}

void NavMeshSurface::Rebuild() {
    if (NavSystem* s = NavSystem::Current()) {
        // Without this request mesh() would hand back the mesh it already has.
        s->SurfaceChanged(this);
        (void)s->mesh();
    }
}

void NavMeshSurface::OnActivate() {
    if (NavSystem* s = NavSystem::Current()) {
        // Listed first, because SurfaceChanged ignores a surface that is not at the front of the
        // list.
        s->AddSurface(this);
        s->SurfaceChanged(this);
    }
}

void NavMeshSurface::OnStart() {
    if (NavSystem* s = NavSystem::Current()) (void)s->mesh();
}

void NavMeshSurface::OnDeactivate() {
    if (NavSystem* s = NavSystem::Current()) s->RemoveSurface(this);
}

}  // namespace engine
