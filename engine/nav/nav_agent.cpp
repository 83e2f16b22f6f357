/*
 * Ties an agent's life to its navigation system: activation joins it, the three ways of ending
 * take it out, and a new destination is only stored and flagged here.
 */
#include "engine/nav/nav_agent.h"

#include "engine/core/transform.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/rigid_body.h"

#include <recastnavigation/DetourCrowd.h>

namespace engine {

NavAgent::~NavAgent() {
    if (_system) _system->RemoveAgent(this);
}

void NavAgent::set_destination(Vec3 target) {
    _destination = target;
    _hasDestination = true;
    _destinationDirty = true;
}

bool NavAgent::isOnNavMesh() const {
    if (!_system) return false;
    // Asking may be the first need of the mesh: it is built then, and this agent seated on it.
    if (_slot < 0) {
        if (!_system->mesh()) return false;
        // The slot is tested again because the call to mesh() may already have filled it.
        if (_slot < 0) _system->Seat(const_cast<NavAgent&>(*this));
    }
    return _slot >= 0 && _system->crowd() && _system->crowd()->getAgent(_slot)->state != DT_CROWDAGENT_STATE_INVALID;
}

float NavAgent::remainingDistance() const {
    if (!_hasDestination) return 0;
    return Vec3::Distance(transform()->position(), _destination);
}

void NavAgent::OnActivate() {
    // A system already held wins over the current one; with neither, the agent joins nothing and
    // isOnNavMesh stays false.
    if (NavSystem* s = _system ? _system : NavSystem::Current()) s->AddAgent(this);
}

void NavAgent::OnDeactivate() {
    if (_system) _system->RemoveAgent(this);
}

void NavAgent::OnMarkedForDestroy() {
    if (_system) _system->RemoveAgent(this);
}

}  // namespace engine
