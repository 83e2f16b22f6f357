/*
 * Checks how Vehicle turns a direction, a speed and its go and brake flags into motor torque,
 * brake torque and steering on the wheel colliders, and how it mounts the wheel models. MakeCar
 * builds the car and fills the shared vehicle and colliders pointers, so a test calls it before
 * touching either. A typical test then sets inputs, runs a physics step and reads the colliders,
 * because the vehicle hands its values over during the step. The derived fixture adds a physics
 * world, and its test judges the moving car by position, heading and speed.
 */
#include "game/Scripts/Vehicle/vehicle.h"
#include "tests/game/game_fixture.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

#include <memory>
#include <string>

using engine::GameObject;
using engine::Vec3;
using engine::WheelCollider;

namespace {

// Wheels 0 and 1 are the front (steering) pair, 2 and 3 the rear; even wheels are on the left.
// All four are motor wheels unless a test says otherwise.
class VehicleTest : public game_testing::GameFixture {
protected:
    static constexpr float kStep = 0.02f;

    // Overwrites vehicle and colliders, so after a second call in one test they would point at the
    // newer car only. The models hang under their own parent, apart from the colliders, which is
    // why the vehicle has to carry the pose across.
    GameObject* MakeCar(Vec3 at, float mass = 1200) {
        GameObject* car = Make("Car");
        car->transform()->set_position(at);
        auto* body = car->AddComponent<engine::RigidBody>();
        body->mass = mass;
        body->centerOfMass = {0, -0.3f, 0};
        car->AddComponent<engine::BoxCollider>()->size = {1.8f, 0.5f, 4};
        GameObject* models = Make("Models", car);
        const Vec3 places[4] = {{-0.9f, 0, 1.4f}, {0.9f, 0, 1.4f}, {-0.9f, 0, -1.4f}, {0.9f, 0, -1.4f}};
        vehicle = car->AddComponent<Vehicle>();
        for (int i = 0; i < 4; ++i) {
            GameObject* w = Make("Wheel" + std::to_string(i), car);
            w->transform()->set_localPosition(places[i]);
            colliders[i] = w->AddComponent<WheelCollider>();
            colliders[i]->radius = 0.4f;
            GameObject* model = Make("Wheel Model " + std::to_string(i), models);
            model->transform()->set_localPosition(places[i] + Vec3(0, -0.3f, 0));
            Vehicle::Wheel wheel;
            wheel.isSteering = i < 2;
            wheel.isMotor = true;
            wheel.wheelType = i % 2 == 0 ? Vehicle::WheelType::Left : Vehicle::WheelType::Right;
            wheel.model = model->transform();
            wheel.collider = colliders[i];
            vehicle->wheels.push_back(wheel);
        }
        return car;
    }
    // Setters and Go or Brake only change the vehicle; the collider values are compared after this
    // step has passed them on.
    void PhysicsStep() { Step(1, kStep); }

    Vehicle* vehicle = nullptr;
    WheelCollider* colliders[4] = {};
};

// One row of inputs and the torques expected after a step: left for the even wheels, right for the
// odd ones, brakeTorque for all four.
struct TorqueCase {
    const char* what;
    Vec3 direction;
    float speed;
    float maxSpeed;
    bool go;
    bool brake;
    float left, right;
    float brakeTorque;
};

// The expected torques follow speed * (z + x) on the left and speed * (z - x) on the right, each
// side then limited to maxSpeed in both directions. With direction (0.5, 0, 1) and speed 10 that
// is 15 and 5. At speed 50 it is 75 and 25, and only the left is cut to 60, so the limit is
// applied per side and the ratio between the sides is not kept.
TEST_F(VehicleTest, DriveLawOnTheMotorWheels) {
    const TorqueCase cases[] = {
        {"straight, capped", {0, 0, 1}, 100, 60, true, false, 60, 60, 0},
        {"turning while driving", {0.5f, 0, 1}, 10, 60, true, false, 15, 5, 0},
        {"turning on the spot", {1, 0, 0}, 10, 60, true, false, 10, -10, 0},
        {"turning on the spot, capped", {1, 0, 0}, 100, 60, true, false, 60, -60, 0},
        {"one side saturates", {0.5f, 0, 1}, 50, 60, true, false, 60, 25, 0},
        {"vertical share unused", {0, 7, 1}, 10, 60, true, false, 10, 10, 0},
        {"braking", {0, 0, 1}, 100, 60, false, true, 0, 0, 1000},
        {"coasting", {0, 0, 1}, 100, 60, false, false, 0, 0, 0},
    };
    MakeCar({0, 5, 0});
    // One car serves all the rows, so each row sets direction, speed, limit and flags anew and
    // nothing carries over from the row before.
    for (const TorqueCase& c : cases) {
        vehicle->set_motorDirection(c.direction);
        vehicle->set_speed(c.speed);
        vehicle->maxSpeed = c.maxSpeed;
        // Go and Brake each raise one flag, so coasting has to clear both by hand.
        if (c.go) vehicle->Go();
        else if (c.brake) vehicle->Brake();
        else vehicle->isGo = vehicle->isBreake = false;
        // A leftover value that no row expects: driving and coasting must actively write 0, not
        // merely leave the brake alone.
        for (WheelCollider* w : colliders) w->brakeTorque = 123;
        PhysicsStep();
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(colliders[i]->motorTorque, i % 2 == 0 ? c.left : c.right) << c.what << ", wheel " << i;
            EXPECT_FLOAT_EQ(colliders[i]->brakeTorque, c.brakeTorque) << c.what << ", wheel " << i;
        }
    }
}

TEST_F(VehicleTest, GoAndBrakeNeverHoldBothFlags) {
    MakeCar({0, 5, 0});
    // Both flags start raised, so Go has to lower the brake flag itself and not just raise its
    // own.
    vehicle->isGo = vehicle->isBreake = true;
    vehicle->Go();
    EXPECT_TRUE(vehicle->isGo);
    EXPECT_FALSE(vehicle->isBreake);
    vehicle->Brake();
    EXPECT_FALSE(vehicle->isGo);
    EXPECT_TRUE(vehicle->isBreake);
}

// Wheel 0 loses its motor role while wheel 1 keeps it as the control. Braking reaches only the
// motor wheel, yet the torque limit still cuts 500 to 60 on wheel 0, the limit a vehicle has when
// the test sets none.
TEST_F(VehicleTest, WheelsThatAreNotMotorsGetNoBrakeButTheirTorqueIsCapped) {
    MakeCar({0, 5, 0});
    vehicle->wheels[0].isMotor = false;
    colliders[0]->motorTorque = 500;
    colliders[0]->brakeTorque = 0;
    vehicle->Brake();
    PhysicsStep();
    EXPECT_FLOAT_EQ(colliders[0]->brakeTorque, 0);
    EXPECT_FLOAT_EQ(colliders[0]->motorTorque, 60);
    EXPECT_FLOAT_EQ(colliders[1]->brakeTorque, 1000);
}

// The angle is in degrees from straight ahead, positive to the right, after limiting to
// maxSteerAngle on either side.
struct SteerCase {
    const char* what;
    Vec3 direction;
    float maxSteerAngle;
    float angle;
};

// Only x and z count. Direction (-1, 0, -1) lies at -135 degrees and is held at -60, while
// straight behind resolves to the right-hand bound. A direction with no horizontal part gives 0.
TEST_F(VehicleTest, SteerLookAt) {
    const SteerCase cases[] = {
        {"height ignored", {1, 5, 1}, 60, 45},
        {"behind on the left", {-1, 0, -1}, 60, -60},
        {"straight behind", {0, 0, -1}, 60, 60},
        {"straight behind, smaller bound", {0, 0, -1}, 25, 25},
        {"ahead on the left", {-1, 0, 1}, 60, -45},
        {"straight ahead", {0, 0, 3}, 60, 0},
        {"zero length", {0, 0, 0}, 60, 0},
        {"straight up", {0, 4, 0}, 60, 0},
        {"right, bounded", {1, 0, 0}, 30, 30},
    };
    MakeCar({0, 5, 0});
    for (const SteerCase& c : cases) {
        // A nonzero start, so the rows that expect 0 prove that the angle is written and not left
        // as it was.
        vehicle->set_steerAngle(17);
        vehicle->maxSteerAngle = c.maxSteerAngle;
        vehicle->SteerLookAt(c.direction);
        EXPECT_NEAR(vehicle->steerAngle(), c.angle, 1e-3f) << c.what;
    }
    // Only the steering wheels take the angle.
    vehicle->maxSteerAngle = 60;
    vehicle->SteerLookAt({1, 0, 1});
    // A marker on a rear wheel: it must survive the step that hands 45 degrees to the front pair.
    colliders[2]->steerAngle = 3;
    PhysicsStep();
    EXPECT_NEAR(colliders[0]->steerAngle, 45, 1e-3f);
    EXPECT_NEAR(colliders[1]->steerAngle, 45, 1e-3f);
    EXPECT_FLOAT_EQ(colliders[2]->steerAngle, 3);
}

TEST_F(VehicleTest, WheelModelGetsOnePivotAtItsFormerPlace) {
    GameObject* car = MakeCar({0, 5, 0});
    engine::Transform* model = vehicle->wheels[1].model.get();
    // Read before the first step, because that step slips the pivot in between the model and this
    // parent.
    engine::Transform* formerParent = model->parent();
    PhysicsStep();
    engine::Transform* pivot = model->parent();
    ASSERT_NE(pivot, formerParent);
    EXPECT_EQ(pivot->name(), "Pivot Wheel Model 1");
    EXPECT_EQ(pivot->parent(), formerParent);
    ASSERT_EQ(pivot->childCount(), 1);
    EXPECT_EQ(pivot->GetChild(0), model);
    // With no offset of its own, the model goes wherever its pivot is moved.
    EXPECT_NEAR(model->localPosition().magnitude(), 0, 1e-4f);
    // The second step must reuse the pivot and not wrap the model again.
    PhysicsStep();
    EXPECT_EQ(model->parent(), pivot);
    int pivots = 0;
    // rfind from position 0 can match only at the start of the name. Four wheels over two steps
    // must still give four pivots.
    for (GameObject* o : engine->objects()) pivots += o->name.rfind("Pivot ", 0) == 0;
    EXPECT_EQ(pivots, 4);
    // The pivot sits on the collider's pose.
    Vec3 p;
    engine::Quat q;
    colliders[1]->GetWorldPose(p, q);
    EXPECT_NEAR(Vec3::Distance(pivot->position(), p), 0, 1e-4f);
    (void)car;
}

TEST_F(VehicleTest, DeactivationLetsTheMotorsGoOnly) {
    GameObject* car = MakeCar({0, 5, 0});
    vehicle->set_speed(40);
    vehicle->SteerLookAt({1, 0, 1});
    vehicle->Go();
    PhysicsStep();
    // Set after the step, since a driving step would write the brake torque back to 0.
    for (WheelCollider* w : colliders) w->brakeTorque = 5;
    // The motors are checked with no step in between, so disabling must stop them in the call
    // itself. Brake, steering and the go flag stay, which lets the car pull with 40 again after it
    // is enabled.
    vehicle->set_enabled(false);
    for (WheelCollider* w : colliders) {
        EXPECT_FLOAT_EQ(w->motorTorque, 0);
        EXPECT_FLOAT_EQ(w->brakeTorque, 5);
    }
    EXPECT_NEAR(colliders[0]->steerAngle, 45, 1e-3f);
    EXPECT_TRUE(vehicle->isGo);
    vehicle->set_enabled(true);
    PhysicsStep();
    EXPECT_FLOAT_EQ(colliders[0]->motorTorque, 40);
    (void)car;
}

class VehiclePhysicsTest : public VehicleTest {
protected:
    // Runs after the base fixture is constructed, so the engine it installs into already exists.
    engine::PhysicsWorld* world = engine::PhysicsWorld::Install(*engine, engine::PhysicsWorld::Settings{});
};

TEST_F(VehiclePhysicsTest, CarDrivesForwardAndTurnsRightWhenSteeredRight) {
    GameObject* ground = Make("Ground");
    // The slab is 1 high and centred at -0.5, which puts its top at height 0.
    ground->transform()->set_position({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {400, 1, 400};
    GameObject* car = MakeCar({0, 1, 0});
    // Without the higher limit the torque of 600 used below would be cut to 60.
    vehicle->maxSpeed = 800;
    vehicle->maxSteerAngle = 25;
    // One second (50 steps of 0.02) for the car to drop and settle before it drives.
    Step(50, kStep);
    vehicle->set_speed(600);
    vehicle->Go();
    Step(150, kStep);
    const Vec3 straight = car->transform()->position();
    EXPECT_GT(straight.z, 3);
    EXPECT_NEAR(straight.x, 0, 0.3f);

    // This asks for 45 degrees, and maxSteerAngle holds it to 25.
    vehicle->SteerLookAt({1, 0, 1});
    Step(150, kStep);
    EXPECT_GT(car->transform()->position().x, straight.x + 0.5f);
    EXPECT_GT(car->transform()->forward().x, 0.2f);
    // The drawn wheels ride on their colliders.
    for (int i = 0; i < 4; ++i) {
        Vec3 p;
        engine::Quat q;
        colliders[i]->GetWorldPose(p, q);
        EXPECT_NEAR(Vec3::Distance(vehicle->wheels[i].model->position(), p), 0, 0.05f) << i;
    }

    vehicle->brakeTorque = 3000;
    vehicle->Brake();
    Step(200, kStep);
    // Across the ground only: between steps the vertical speed reads as one step of gravity.
    const Vec3 v = car->GetComponent<engine::RigidBody>()->velocity();
    EXPECT_LT(Vec3(v.x, 0, v.z).magnitude(), 0.1f);
}

}  // namespace
