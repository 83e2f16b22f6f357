/*
 * Passes the surface's lifecycle on to the current NavSystem, if there is one: activation only
 * marks a build as wanted, while OnStart and Rebuild call mesh(), which carries out a pending one
 * at once.
 */
#include "engine/nav/nav_mesh_surface.h"

#include "engine/nav/nav_system.h"

namespace engine {

void NavMeshSurface::Rebuild() {
    if (NavSystem* s = NavSystem::Current()) {
        s->SurfaceChanged(this);
        (void)s->mesh();
    }
}

void NavMeshSurface::OnActivate() {
    if (NavSystem* s = NavSystem::Current()) {
        s->AddSurface(this);
        // Must follow AddSurface, as SurfaceChanged ignores a surface that is not first in the
        // list.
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
