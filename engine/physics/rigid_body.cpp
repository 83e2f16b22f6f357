/*
 * Holds what game code asks of a body until the physics world takes it. Setters, moves and forces
 * store their values here and raise _motionPending; a velocity change is also pushed to the world
 * at once if the body has one. Velocity reads use the stored value while it is pending and ask the
 * world otherwise. The lifecycle callbacks register the body with a world and remove it.
 */
#include "engine/physics/rigid_body.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"

#include <algorithm>

namespace engine {

RigidBody::~RigidBody() {
    if (_world) _world->RemoveBody(this);
}

Vec3 RigidBody::velocity() const {
    // A value still pending must win, or a read right after set_velocity would return the old
    // speed.
    if (_velocityPending || !_world) return _velocity;
    return _world->BodyVelocity(this, false);
}

void RigidBody::set_velocity(Vec3 v) {
    _velocity = v;
    _velocityPending = true;
    _motionPending = true;
    if (_world) _world->PushVelocity(this);
}

Vec3 RigidBody::angularVelocity() const {
    if (_angularVelocityPending || !_world) return _angularVelocity;
    return _world->BodyVelocity(this, true);
}

void RigidBody::set_angularVelocity(Vec3 w) {
    _angularVelocity = w;
    _angularVelocityPending = true;
    _motionPending = true;
    if (_world) _world->PushVelocity(this);
}

Vec3 RigidBody::worldCenterOfMass() const {
    const Transform* t = transform();
    // Scale plays no part: an unrotated object at (1, 0, 0) with centerOfMass (0, 2, 0) gives (1,
    // 2, 0).
    return t ? t->position() + t->rotation() * centerOfMass : centerOfMass;
}

void RigidBody::MovePosition(Vec3 position) {
    // A second call before the step replaces the first, unlike forces, which add up.
    _movePosition = position;
    _hasMovePosition = true;
    _motionPending = true;
}

void RigidBody::MoveRotation(Quat rotation) {
    _moveRotation = rotation;
    _hasMoveRotation = true;
    _motionPending = true;
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    if (isKinematic) return;
    _motionPending = true;
    // The floor keeps a zero mass from cancelling the scaled modes: at mass 0 an acceleration of
    // 10 still adds 0.001.
    const float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force: _force += force; break;
        case ForceMode::Acceleration: _force += force * m; break;
        case ForceMode::Impulse: _impulse += force; break;
        case ForceMode::VelocityChange: _impulse += force * m; break;
    }
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    if (isKinematic) return;
    // Acceleration and velocity change scale by the mass alone (not the inertia), which is
    // what a game tuning a spin expects from a uniform body.
    _motionPending = true;
    const float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force: _torque += torque; break;
        case ForceMode::Acceleration: _torque += torque * m; break;
        case ForceMode::Impulse: _angularImpulse += torque; break;
        case ForceMode::VelocityChange: _angularImpulse += torque * m; break;
    }
}

void RigidBody::Sleep() {
    if (_world) _world->WakeBody(this, false);
}

void RigidBody::WakeUp() {
    if (_world) _world->WakeBody(this, true);
}

bool RigidBody::IsSleeping() const { return _world && _world->BodySleeping(this); }

void RigidBody::OnActivate() {
    // A world already held is preferred to the current one; with neither, the body stays
    // unregistered.
    if (PhysicsWorld* w = _world ? _world : PhysicsWorld::Current()) w->AddBody(this);
}

void RigidBody::OnDeactivate() {
    if (_world) _world->RemoveBody(this);
}

void RigidBody::OnMarkedForDestroy() {
    _leaving = true;
    if (_world) _world->RemoveBody(this);
}

void RigidBody::OnDestroy() {
    _leaving = true;
    if (_world) _world->RemoveBody(this);
    // With the pointer cleared, the destructor skips its own RemoveBody.
    _world = nullptr;
}

}  // namespace engine
