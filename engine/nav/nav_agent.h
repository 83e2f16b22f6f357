#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec3.h"

namespace engine {

class NavSystem;
class RigidBody;

// Walks its object over the navigation mesh toward a destination, in the crowd of every agent
// of the scene, once per frame in scaled time. Writing the object's position by code puts the
// agent there; a rigid body on the object is made kinematic, so physics never fights the walk.
class NavAgent final : public Component {
public:
    NavAgent() = default;
    NavAgent(const NavAgent&) = delete;  // copies go through the registry's field table
    ~NavAgent() override;

    // Top speed, metres per second.
    float speed = 3.5f;
    // How fast it gains or loses speed, metres per second squared.
    float acceleration = 8.0f;
    // Its own size among the other agents.
    float radius = 0.5f;
    float height = 2.0f;
    // It turns to face where it goes.
    bool updateRotation = true;

    // Where it is going: the point of the mesh nearest to what was asked, once it is known;
    // (0, 0, 0) until one is set.
    [[nodiscard]] Vec3 destination() const { return _destination; }
    void set_destination(Vec3 target);
    // Stopped, it slows to a halt and keeps its path for when it goes on.
    [[nodiscard]] bool isStopped() const { return _stopped; }
    void set_isStopped(bool value) { _stopped = value; }
    // It stands on the navigation mesh (false before the mesh exists or when too far from it).
    [[nodiscard]] bool isOnNavMesh() const;
    // It has a destination it is walking to or has reached.
    [[nodiscard]] bool hasPath() const { return _hasDestination && _slot >= 0; }
    [[nodiscard]] Vec3 velocity() const { return _velocity; }
    // Straight-line distance to the destination (0 without one).
    [[nodiscard]] float remainingDistance() const;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnMarkedForDestroy() override;

private:
    friend class NavSystem;
    NavSystem* _system = nullptr;
    int _slot = -1;            // the crowd's agent index, -1 when not seated
    int _listIndex = -1;       // in the system's agent list
    Vec3 _destination;
    bool _hasDestination = false;
    bool _destinationDirty = false;
    bool _arrived = false;
    bool _stopped = false;
    Vec3 _written;             // where the crowd last put the object, in its parent's frame
    Vec3 _velocity;
    float _seatedSpeed = -1;   // the speed the crowd was last given
    Ref<RigidBody> _body;
};

}  // namespace engine
