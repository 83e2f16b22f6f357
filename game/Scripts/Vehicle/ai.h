#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/signal.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/math/vec3.h"
#include "engine/nav/nav_agent.h"
#include "game/Scripts/Spawner/i_spawned.h"

// The driver of a vehicle. A navigation agent on a separate marker object plans the way over
// the navigation mesh; the driver chooses the marker's destinations (one target, or the points
// of a path holder, walked as a graph where they carry PathPoint links) and every frame raises a
// drive value and a direction toward the marker, which the scene wires to the Vehicle. A marker
// that runs too far ahead is held, and put back ahead of a stuck body when that is allowed.
class AI : public engine::Component, public ISpawned {
public:
    // The destination, or with isPath the path holder whose children are the points.
    engine::Ref<engine::Transform> target;
    bool isPath = false;
    // Arrival radius around the current destination, judged from the body.
    float triggerDistance = 2;
    float maxSpeed = 1;
    float speedRatio = 1;
    // The physical body that chases the marker.
    engine::Ref<engine::Transform> body;
    // The drive value, every frame: the square of the lead, scaled and capped.
    engine::Signal<float> speed;
    // The unit direction toward the marker in this object's own frame, every frame.
    engine::Signal<engine::Vec3> direction;
    // A walk through the points in child order wrapped past the last one.
    engine::Signal<> onPathEnded;
    // Its local position becomes the centre of mass of this object's body at start.
    engine::Ref<engine::Transform> centerOfMass;
    // The marker.
    engine::Ref<engine::NavAgent> agent;
    // Farthest lead of the marker before it is held; also the lead it is put back with.
    float maxAgentDistance = 0;
    // A held marker may be put back ahead of a stuck body.
    bool agentCanBeTeleported = false;

    // Reading answers the marker's stopped flag; writing true switches the marker off.
    [[nodiscard]] bool isStopped() const;
    void set_isStopped(bool value);

    // Back to the first point, and on from there.
    void CleanPath();
    void OnSpawn(SpawnData spawnData) override;

    [[nodiscard]] int currentPathIndex() const { return _currentPathIndex; }
    // The marker's own speed while it is held; 0 when it is free.
    [[nodiscard]] float agentSpeed() const { return _agentSpeed; }

    void OnStart() override;
    void OnFrame() override;
    // The marker, when on the mesh, is parked where the driver is.
    void OnDeactivate() override;

    static void Register(engine::TypeBuilder<AI>& t);

private:
    void ChangeDestination();
    void NextPoint();
    // A stored index outside the holder's children is brought back into them.
    void WrapIndex();
    // The marker and the body are both there; otherwise says so once.
    bool Ready();

    int _currentPathIndex = 0;
    float _agentSpeed = 0;
    float _stopTime = 0;
    bool _reportedMissing = false;
};
