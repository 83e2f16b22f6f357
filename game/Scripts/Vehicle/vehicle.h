#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/math/vec3.h"
#include "engine/physics/wheel_collider.h"

#include <vector>

// Drives a vehicle body on its wheel colliders: every physics step it turns the drive factor,
// the drive direction, the steering angle and the go/brake flags into torques and steering on
// each wheel, and keeps each drawn wheel on its collider. One law serves cars (steered wheels,
// equal torque on both sides) and tanks (more torque on one side than the other). It has no will
// of its own: what it is told comes from the scene's wiring, the car and the tutorial.
class Vehicle : public engine::Component {
public:
    enum class WheelType { Right = 0, Left = 1 };
    // Kept with the vehicle's settings; nothing reads it.
    enum class VehicleType { Tank = 0, Car = 1 };

    // One physical wheel and the model drawn for it.
    struct Wheel {
        Wheel() = default;
        // A copy gets a pivot of its own at its first pose update.
        Wheel(const Wheel& other);
        Wheel& operator=(const Wheel& other);

        // Kept with the wheel's settings; nothing reads it.
        float speedRatio = 1;
        bool isSteering = false;
        // Receives motor and brake torque.
        bool isMotor = false;
        WheelType wheelType = WheelType::Right;
        engine::Ref<engine::Transform> model;
        engine::Ref<engine::WheelCollider> collider;

        // Puts the drawn wheel on its collider's pose, through a pivot object made at the first
        // call ("Pivot " + the model's name) that takes the model's place in the hierarchy. The
        // time does not change the result.
        void ApplyWheelTransform(float deltaTime);
        [[nodiscard]] engine::Transform* pivot() const { return steerPivot.get(); }

        static void Register(engine::TypeBuilder<Wheel>& t);

    private:
        engine::Ref<engine::Transform> steerPivot;
    };

    // The drive factor: multiplies the drive direction into motor torque.
    [[nodiscard]] float speed() const { return _speed; }
    void set_speed(float value) { _speed = value; }
    // Degrees given to the steering wheels; positive turns right.
    [[nodiscard]] float steerAngle() const { return _steerAngle; }
    void set_steerAngle(float value) { _steerAngle = value; }
    // z: the forward share of the drive; x: the turning share for skid steering; y unused.
    [[nodiscard]] engine::Vec3 motorDirection() const { return _motorDirection; }
    void set_motorDirection(engine::Vec3 value) { _motorDirection = value; }

    float maxSteerAngle = 60;
    // Bound of every wheel's motor torque magnitude.
    float maxSpeed = 60;
    // Held on the motor wheels while braking.
    float brakeTorque = 1000;
    std::vector<Wheel> wheels;
    bool isGo = false;
    bool isBreake = false;

    void Go();
    void Brake();
    // Steers along a direction given in the vehicle's own frame (its height is ignored); a
    // direction behind steers fully right.
    void SteerLookAt(engine::Vec3 direction);

    void OnPhysicsStep() override;
    // Lets the wheels roll free: motor torque 0, brakes and steering as they were.
    void OnDeactivate() override;

    static void Register(engine::TypeBuilder<Vehicle>& t);

private:
    float _speed = 0;
    float _steerAngle = 0;
    engine::Vec3 _motorDirection{0, 0, 1};
};

CROSSWIRE_ENUM(Vehicle::WheelType, Right, Left)
CROSSWIRE_ENUM(Vehicle::VehicleType, Tank, Car)
