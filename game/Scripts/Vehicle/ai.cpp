/*
 * Drives a body by having it chase a navigation agent. Each frame OnFrame turns the gap between
 * the two into a drive value and a local direction, holds or frees the agent by its lead, and asks
 * for a new destination once the body is near the current one. ChangeDestination takes that
 * destination from the target itself or from the path under it, where _currentPathIndex is the
 * place reached so far; OnSpawn, CleanPath and the path steps all write that index.
 */
#include "game/Scripts/Vehicle/ai.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "game/Scripts/Vehicle/path_point.h"

#include <algorithm>

using engine::Transform;
using engine::Vec3;

bool AI::isStopped() const { return agent ? agent->isStopped() : false; }

void AI::set_isStopped(bool value) {
    if (agent) agent->gameObject()->SetActive(!value);
}

void AI::CleanPath() {
    // On a path this does not aim at point 0 itself: ChangeDestination moves on from it, to a
    // linked point or to the next child.
    _currentPathIndex = 0;
    ChangeDestination();
}

void AI::OnSpawn(SpawnData spawnData) {
    Transform* point = spawnData.spawnpoint.get();
    if (!point) return;
    // The spawn point's parent becomes the target and its index the place on the path, so a path
    // driver next heads for a point after the one it spawned at.
    target = point->parent();
    if (const PathPoint* p = point->GetComponent<PathPoint>()) _currentPathIndex = p->childIndex();
    else engine::Log::Error("AI '{}': spawn point '{}' has no PathPoint", name(), point->name());
}

bool AI::Ready() {
    if (agent && body) return true;
    if (!_reportedMissing)
        engine::Log::Warning("AI '{}': {} is not set; it does not drive", name(), agent ? "the body" : "the navigation agent");
    _reportedMissing = true;
    return false;
}

void AI::OnStart() {
    // A target that is already set is kept; otherwise the first child of the parent tagged Path is
    // taken.
    if (!target) {
        if (Transform* parent = transform()->parent()) {
            for (Transform* child : parent->children()) {
                if (child->CompareTag("Path")) {
                    target = child;
                    break;
                }
            }
        }
    }
    ChangeDestination();
    if (agent && !agent->GetComponent<engine::RigidBody>()) agent->gameObject()->AddComponent<engine::RigidBody>();
    if (centerOfMass)
        if (auto* rb = GetComponent<engine::RigidBody>()) rb->centerOfMass = centerOfMass->localPosition();
}

void AI::WrapIndex() {
    const int n = target ? target->childCount() : 0;
    // The remainder keeps the sign of the dividend, so n is added and the remainder taken again:
    // with n = 5, an index of -2 gives -2, then 3, and 7 gives 2, then 7, then 2.
    if (n > 0 && (_currentPathIndex < 0 || _currentPathIndex >= n)) _currentPathIndex = ((_currentPathIndex % n) + n) % n;
}

void AI::ChangeDestination() {
    Transform* holder = target.get();
    if (!holder) return;
    if (!isPath) {
        if (agent) agent->set_destination(holder->position());
        return;
    }
    WrapIndex();
    PathPoint* next = nullptr;
    if (Transform* child = holder->GetChild(_currentPathIndex))
        if (const PathPoint* point = child->GetComponent<PathPoint>()) next = point->Get(*transform());
    if (next) {
        // A link may jump to another place in the child order, so the index follows it and the
        // next call goes on from there. onPathEnded is not raised on this route; only NextPoint
        // raises it.
        _currentPathIndex = next->childIndex();
        if (agent) agent->set_destination(next->transform()->position());
        return;
    }
    // No link leads on from here, so the walk falls back to child order. The index moves even
    // while the agent is off the mesh; only the new destination needs it there.
    NextPoint();
    if (agent && agent->isOnNavMesh())
        if (Transform* child = holder->GetChild(_currentPathIndex)) agent->set_destination(child->position());
}

void AI::NextPoint() {
    Transform* holder = target.get();
    if (!holder) return;
    const int n = holder->childCount();
    // A holder without points has nowhere to step to.
    if (n == 0) return;
    WrapIndex();
    _currentPathIndex += 1;
    if (_currentPathIndex < n) return;
    // After WrapIndex the index can pass the end by one at most: with 4 points, 3 becomes 4, then
    // 0 here. It is back in range before the listeners run, since they may call CleanPath or read
    // it.
    _currentPathIndex %= n;
    onPathEnded.Invoke();
}

void AI::OnFrame() {
    if (!Ready()) return;
    Transform* marker = agent->transform();
    const Vec3 bodyPosition = body->position();
    float d2 = (bodyPosition - marker->position()).sqrMagnitude();
    // The lead goes in squared: with speedRatio 0.1 and maxSpeed 1, a lead of 2 gives 0.4, and a
    // lead of 4 gives 1.6, capped to 1.
    speed.Invoke(std::min(speedRatio * d2, maxSpeed));

    const Vec3 v = transform()->InverseTransformDirection(marker->position() - bodyPosition);
    direction.Invoke(v.normalized());

    // The listeners may have moved things.
    if (!Ready()) return;
    d2 = (body->position() - marker->position()).sqrMagnitude();
    if (d2 > maxAgentDistance * maxAgentDistance) {
        // Saved only on the first held frame, because later ones would read back the 0 set below.
        // A saved 0 also means the agent is free.
        if (_agentSpeed == 0) _agentSpeed = agent->speed;
        agent->speed = 0;
        if (agentCanBeTeleported) {
            _stopTime += engine::Time::deltaTime();
            // _stopTime adds up held frames, so the jump comes after more than a second of
            // holding, and the count then starts over.
            if (_stopTime > 1) {
                marker->set_position(body->position() + body->forward() * maxAgentDistance);
                _stopTime = 0;
            }
        }
    } else if (_agentSpeed != 0) {
        agent->speed = _agentSpeed;
        _agentSpeed = 0;
        _stopTime = 0;
    }

    // A stopped driver stays where its path left it: a car parked at its path's end would
    // otherwise hear that end every other frame, and each would end the next trip at once.
    if (!agent->gameObject()->activeSelf()) return;
    if ((body->position() - agent->destination()).sqrMagnitude() < triggerDistance * triggerDistance) ChangeDestination();
}

void AI::OnDeactivate() {
    if (engine::NavAgent* a = agent.get(); a && a->isOnNavMesh()) a->set_destination(transform()->position());
}

void AI::Register(engine::TypeBuilder<AI>& t) {
    t.Name("AI")
        .Field("target", &AI::target)
        .Field("isPath", &AI::isPath)
        .Field("triggerDistance", &AI::triggerDistance)
        .Field("maxSpeed", &AI::maxSpeed)
        .Field("speedRatio", &AI::speedRatio)
        .Field("body", &AI::body)
        .Field("speed", &AI::speed)
        .Field("direction", &AI::direction)
        .Field("onPathEnded", &AI::onPathEnded)
        .Field("centerOfMass", &AI::centerOfMass)
        .Field("currentPathIndex", &AI::_currentPathIndex)
        .Field("agent", &AI::agent)
        .Field("maxAgentDistance", &AI::maxAgentDistance)
        .Field("agentCanBeTeleported", &AI::agentCanBeTeleported)
        .EntryPoint("set_isStopped", &AI::set_isStopped)
        .EntryPoint("CleanPath", &AI::CleanPath);
}

CROSSWIRE_REGISTER(AI)
