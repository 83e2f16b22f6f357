/*
 * Stores drive, steering and brake commands as plain state and applies them to the wheel colliders
 * in OnPhysicsStep. Between two steps the last value stored is the one that counts. Setting a
 * speed or direction does not start the vehicle, because motor torque also needs isGo. Once a
 * collider is written, its drawn wheel is moved to the collider's pose through a pivot.
 */
#include "game/Scripts/Vehicle/vehicle.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"

#include <algorithm>
#include <cmath>

using engine::Vec3;

// steerPivot is left out on purpose: if it were copied, two wheels would write their poses to one
// pivot.
Vehicle::Wheel::Wheel(const Wheel& other)
    : speedRatio(other.speedRatio),
      isSteering(other.isSteering),
      isMotor(other.isMotor),
      wheelType(other.wheelType),
      model(other.model),
      collider(other.collider) {}

Vehicle::Wheel& Vehicle::Wheel::operator=(const Wheel& other) {
    if (this != &other) {
        speedRatio = other.speedRatio;
        isSteering = other.isSteering;
        isMotor = other.isMotor;
        wheelType = other.wheelType;
        model = other.model;
        collider = other.collider;
        // The old pivot was built around the previous model, so it must not be kept for the new
        // one.
        steerPivot.reset();
    }
    return *this;
}

void Vehicle::Wheel::ApplyWheelTransform(float /*deltaTime*/) {
    if (!steerPivot) {
        engine::Transform* m = model.get();
        if (!m) return;
        engine::GameObject* pivotObject = engine::Engine::Current().CreateObject("Pivot " + m->name());
        engine::Transform* p = pivotObject->transform();
        p->SetPositionAndRotation(m->position(), m->rotation());
        // The pivot takes the model's parent before the model moves under it; in the other order
        // m->parent() would already be the pivot.
        p->SetParent(m->parent(), true);
        m->SetParent(p, true);
        steerPivot = p;
    }
    engine::WheelCollider* c = collider.get();
    if (!c) return;
    Vec3 position;
    engine::Quat rotation;
    c->GetWorldPose(position, rotation);
    steerPivot->SetPositionAndRotation(position, rotation);
}

void Vehicle::Go() {
    isGo = true;
    isBreake = false;
}

void Vehicle::Brake() {
    isGo = false;
    isBreake = true;
}

void Vehicle::SteerLookAt(Vec3 direction) {
    const Vec3 flat{direction.x, 0, direction.z};
    const float lengths = flat.magnitude();
    float angle = 0;
    // A direction with no horizontal part has no angle. Skipping it avoids a division by zero and
    // leaves the wheels straight.
    if (lengths >= 1e-15f) {
        // Rounding can push the ratio slightly past 1, where acos returns NaN, hence the clamp.
        const float cosine = std::clamp(Vec3::Dot(flat, Vec3::forward()) / lengths, -1.0f, 1.0f);
        angle = std::acos(cosine) * engine::Mathf::Rad2Deg;
    }
    // acos gives 0 to 180 degrees without a side, so the sign of x supplies it: (-1, 0, 1) gives
    // 45, then -45. With maxSteerAngle 60, (1, 0, 0) gives 90 and is cut to 60 below.
    if (direction.x < 0) angle = -angle;
    _steerAngle = std::clamp(angle, -maxSteerAngle, maxSteerAngle);
}

void Vehicle::OnPhysicsStep() {
    const float dt = engine::Time::deltaTime();
    for (Wheel& w : wheels) {
        engine::WheelCollider* c = w.collider.get();
        if (c) {
            if (w.isMotor) {
                if (isGo) {
                    // The x part moves torque from one side to the other: with _speed 10, x = 0.5
                    // and z = 0.5, left wheels get 10 and right wheels 0; with x = 1 and z = 0
                    // they get 10 and -10.
                    const float share = w.wheelType == WheelType::Left ? _motorDirection.z + _motorDirection.x
                                                                       : _motorDirection.z - _motorDirection.x;
                    c->motorTorque = _speed * share;
                    c->brakeTorque = 0;
                } else {
                    c->motorTorque = 0;
                    // With neither flag set the wheel coasts. isGo is tested first, so if both are
                    // set the brakes stay off.
                    c->brakeTorque = isBreake ? brakeTorque : 0;
                }
            }
            if (w.isSteering) c->steerAngle = _steerAngle;
            // This stands outside the motor branch, so it also bounds torque already present on a
            // wheel that is not a motor wheel.
            c->motorTorque = std::clamp(c->motorTorque, -maxSpeed, maxSpeed);
        }
        w.ApplyWheelTransform(dt);
    }
}

void Vehicle::OnDeactivate() {
    for (Wheel& w : wheels)
        if (engine::WheelCollider* c = w.collider.get()) c->motorTorque = 0;
}

void Vehicle::Wheel::Register(engine::TypeBuilder<Wheel>& t) {
    t.Name("Vehicle.Wheel")
        .Field("speedRatio", &Wheel::speedRatio)
        .Field("isSteering", &Wheel::isSteering)
        .Field("isMotor", &Wheel::isMotor)
        .Field("wheelType", &Wheel::wheelType)
        .Field("model", &Wheel::model)
        .Field("collider", &Wheel::collider);
}

void Vehicle::Register(engine::TypeBuilder<Vehicle>& t) {
    t.Name("Vehicle")
        .Field("maxSteerAngle", &Vehicle::maxSteerAngle)
        .Field("maxSpeed", &Vehicle::maxSpeed)
        .Field("brakeTorque", &Vehicle::brakeTorque)
        .Field("wheels", &Vehicle::wheels)
        .Field("isGo", &Vehicle::isGo)
        .Field("isBreake", &Vehicle::isBreake)
        .EntryPoint("set_speed", &Vehicle::set_speed)
        .EntryPoint("set_steerAngle", &Vehicle::set_steerAngle)
        .EntryPoint("set_motorDirection", &Vehicle::set_motorDirection)
        .EntryPoint("Go", &Vehicle::Go)
        .EntryPoint("Brake", &Vehicle::Brake)
        .EntryPoint("SteerLookAt", &Vehicle::SteerLookAt);
}

CROSSWIRE_REGISTER(Vehicle)
