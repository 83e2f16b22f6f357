#pragma once

#include "engine/core/component.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct Actor;
}

// Makes its object (with the colliders on it and its children) a moving body. The world writes
// the body's pose back to the transform after every step; moving the transform by code moves
// (teleports) the body at the next step.
class RigidBody final : public Component {
public:
    RigidBody() = default;
    RigidBody(const RigidBody&) = delete;  // copies go through the registry's field table
    ~RigidBody() override;

    float mass = 1.0f;
    // Linear and angular damping per second (0 = none).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    // Moved only by code (MovePosition, the transform); pushes dynamic bodies, is never pushed.
    bool isKinematic = false;
    bool freezeRotation = false;
    uint32_t constraints = kConstraintsNone;
    // In the object's own space.
    Vec3 centerOfMass;

    [[nodiscard]] Vec3 velocity() const;
    void set_velocity(Vec3 v);
    // Radians per second about each world axis (positive by the left-hand rule).
    [[nodiscard]] Vec3 angularVelocity() const;
    void set_angularVelocity(Vec3 w);
    // World position of the body's centre of mass.
    [[nodiscard]] Vec3 worldCenterOfMass() const;

    // Moves the body to the pose in the next physics step; a kinematic body sweeps there and
    // pushes what is in the way.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Sets both velocities to zero.
    void Sleep();
    void WakeUp();
    [[nodiscard]] bool IsSleeping() const;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnMarkedForDestroy() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* _world = nullptr;
    physics_detail::Actor* _actor = nullptr;
    bool _registered = false;
    bool _leaving = false;

    Vec3 _velocity;
    Vec3 _angularVelocity;
    bool _velocityPending = false;
    bool _angularVelocityPending = false;
    // Anything below (or a velocity) waits for the next step; the step skips bodies without.
    bool _motionPending = false;
    // Accumulated until the next step.
    Vec3 _force;
    Vec3 _torque;
    Vec3 _impulse;
    Vec3 _angularImpulse;
    bool _hasMovePosition = false;
    bool _hasMoveRotation = false;
    Vec3 _movePosition;
    Quat _moveRotation;
};

}  // namespace engine
