/*
 * Registers a wheel with the physics world and reports the pose and ground contact stored on it.
 * Before there is a stored pose, or while the wheel is unregistered, the pose is worked out from
 * the transforms instead.
 */
#include "engine/physics/wheel_collider.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

WheelCollider::~WheelCollider() {
    if (_world) _world->RemoveWheel(this);
}

RigidBody* WheelCollider::attachedRigidbody() const {
    GameObject* o = gameObject();
    return o ? o->GetComponentInParent<RigidBody>() : nullptr;
}

// A contact flag left from earlier simulation does not count once the wheel is unregistered.
bool WheelCollider::isGrounded() const { return _registered && _grounded; }

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    if (_posed && _registered) {
        position = _position;
        rotation = _rotation;
        return;
    }
    // Not simulated yet: the wheel hangs at full travel below its object.
    const Transform* t = transform();
    const RigidBody* body = attachedRigidbody();
    const Quat frame = body ? body->transform()->rotation() : t->rotation();
    // On a level body, a wheel object at height 2 with suspensionDistance 0.3 puts the wheel
    // centre at height 1.7.
    position = t->position() - frame * Vec3::up() * suspensionDistance;
    // Steering is applied in the body's frame; there is no spin to add yet.
    rotation = frame * Quat::AngleAxis(steerAngle, Vec3::up());
}

void WheelCollider::OnActivate() {
    if (PhysicsWorld* w = _world ? _world : PhysicsWorld::Current()) w->AddWheel(this);
}

void WheelCollider::OnDeactivate() {
    if (_world) _world->RemoveWheel(this);
}

void WheelCollider::OnMarkedForDestroy() {
    _leaving = true;
    if (_world) _world->RemoveWheel(this);
}

}  // namespace engine
