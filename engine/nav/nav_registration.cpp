/*
 * Lists the fields and callable methods of the two navigation components by name for the type
 * registry, and has RegisterNavTypes ask for both reflections once.
 */
#include "engine/nav/nav_registration.h"

#include "engine/data/registry.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh_surface.h"

namespace engine {

void RegisterType(TypeBuilder<NavMeshSurface>& t) {
    // Names and members are paired by hand, so a field added to the class stays out of this list
    // until it gets a line of its own.
    t.Name("NavMeshSurface")
        .Field("walkableLayers", &NavMeshSurface::walkableLayers)
        .Field("obstacleLayers", &NavMeshSurface::obstacleLayers)
        .Field("useRenderers", &NavMeshSurface::useRenderers)
        .Field("agentRadius", &NavMeshSurface::agentRadius)
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .Field("agentClimb", &NavMeshSurface::agentClimb)
        .Field("agentSlope", &NavMeshSurface::agentSlope)
        .Field("cellSize", &NavMeshSurface::cellSize)
        .Field("tileSize", &NavMeshSurface::tileSize)
        .Field("volumeCenter", &NavMeshSurface::volumeCenter)
        .Field("volumeSize", &NavMeshSurface::volumeSize)
        .EntryPoint("Rebuild", &NavMeshSurface::Rebuild);
}

void RegisterType(TypeBuilder<NavAgent>& t) {
    t.Name("NavAgent")
        .Field("speed", &NavAgent::speed)
        .Field("acceleration", &NavAgent::acceleration)
        .Field("radius", &NavAgent::radius)
        .Field("height", &NavAgent::height)
        .Field("updateRotation", &NavAgent::updateRotation)
        .EntryPoint("set_destination", &NavAgent::set_destination)
        .EntryPoint("set_isStopped", &NavAgent::set_isStopped);
}

void RegisterNavTypes() {
    // The static's initializer runs on the first call alone, even when several threads call, so
    // later calls do nothing. The lambda returns a value only because the static needs one to
    // hold.
    static const bool registered = [] {
        (void)ReflectionOf<NavMeshSurface>();
        (void)ReflectionOf<NavAgent>();
        return true;
    }();
    (void)registered;
}

}  // namespace engine
