#pragma once

#include "engine/core/component.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"

namespace engine {

class PhysicsWorld;
class RigidBody;

// A wheel on the body of its object's nearest ancestor with a rigid body. The wheels under one
// body drive it together as a raycast vehicle: each wheel is a ray down the body's up axis from
// the wheel object's position, as long as the suspension plus the radius.
class WheelCollider final : public Component {
public:
    WheelCollider() = default;
    WheelCollider(const WheelCollider&) = delete;  // copies go through the registry's field table
    ~WheelCollider() override;

    float radius = 0.5f;
    // Longest travel of the suspension, metres.
    float suspensionDistance = 0.3f;
    // Newtons per metre of compression and newton-seconds per metre.
    float suspensionSpring = 35000.0f;
    float suspensionDamper = 4500.0f;
    // Grip along and across the wheel (1 = normal tyre on tarmac).
    float forwardFriction = 1.0f;
    float sidewaysFriction = 1.0f;
    // Newton-metres; positive drives the body forward.
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    // Degrees about the body's up axis; positive turns right.
    float steerAngle = 0.0f;

    [[nodiscard]] RigidBody* attachedRigidbody() const;
    [[nodiscard]] bool isGrounded() const;
    // Where the wheel centre is and how it is turned (steering and spin), in world space.
    void GetWorldPose(Vec3& position, Quat& rotation) const;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnMarkedForDestroy() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* _world = nullptr;
    bool _registered = false;
    bool _leaving = false;
    // Where the physics world last put the wheel; kept so a pose read between steps is stable.
    Vec3 _position;
    Quat _rotation;
    bool _grounded = false;
    bool _posed = false;
};

}  // namespace engine
