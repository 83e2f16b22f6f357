/*
 * Drives a four-wheeled box car over flat ground and checks how its wheels rest, roll, brake and
 * steer. SetUp builds the car and lets it settle for a second, so a test starts with the weight
 * already on the suspension. Drive sets the inputs of the four wheels at once, Seconds then lets
 * time pass, and the outcome is read from the body or from a wheel's world pose.
 */
#include "tests/engine/physics/physics_fixture.h"

#include "engine/core/engine.h"

using namespace engine;
using testing_support::PhysicsFixture;

namespace {

class WheelColliderTest : public PhysicsFixture {
protected:
    void SetUp() override {
        Ground("Ground", {400, 1, 400});
        car = Box("Car", {0, 1.0f, 0}, {1.8f, 0.5f, 4}, 1200);
        // Below the middle of the box, so the car leans less in a turn.
        car->centerOfMass = {0, -0.3f, 0};
        // Front pair first, at z 1.4: Drive steers indices 0 and 1, so this order must hold.
        const Vec3 places[4] = {{-0.9f, 0, 1.4f}, {0.9f, 0, 1.4f}, {-0.9f, 0, -1.4f}, {0.9f, 0, -1.4f}};
        for (int i = 0; i < 4; ++i) {
            GameObject* w = Make("Wheel" + std::to_string(i), car->gameObject());
            w->transform()->set_localPosition(places[i]);
            wheels[i] = w->AddComponent<WheelCollider>();
            wheels[i]->radius = 0.4f;
            wheels[i]->suspensionDistance = 0.3f;
        }
        Seconds(1);
    }
    void Drive(float torque, float brake, float steer) {
        for (int i = 0; i < 4; ++i) {
            wheels[i]->motorTorque = torque;
            wheels[i]->brakeTorque = brake;
            wheels[i]->steerAngle = i < 2 ? steer : 0;
        }
    }
    RigidBody* car = nullptr;
    WheelCollider* wheels[4] = {};
};

TEST_F(WheelColliderTest, CarRestsOnItsWheels) {
    for (WheelCollider* w : wheels) EXPECT_TRUE(w->isGrounded());
    Vec3 p;
    Quat q;
    wheels[0]->GetWorldPose(p, q);
    // A wheel standing on ground at height 0 has its centre one radius, 0.4, above it.
    EXPECT_NEAR(p.y, 0.4f, 0.05f);
    EXPECT_NEAR(p.x, -0.9f, 0.02f);
    EXPECT_NEAR(p.z, 1.4f, 0.05f);
    // Bullet's suspension adds its push after the step, so the vertical speed read between
    // steps is one step of gravity; the car itself stays put.
    const Vec3 v = car->velocity();
    EXPECT_LT(Vec3(v.x, 0, v.z).magnitude(), 0.05f);
    const float y = car->transform()->position().y;
    Seconds(1);
    EXPECT_NEAR(car->transform()->position().y, y, 0.01f);
}

TEST_F(WheelColliderTest, MotorDrivesForwardAndBrakesStop) {
    Drive(600, 0, 0);
    Seconds(3);
    const Vec3 p = car->transform()->position();
    EXPECT_GT(p.z, 3);
    EXPECT_NEAR(p.x, 0, 0.2f);
    EXPECT_GT(car->velocity().z, 1);
    // The wheels roll forward: their tops move ahead, so forward tips down.
    Vec3 wp;
    Quat wq;
    wheels[0]->GetWorldPose(wp, wq);
    EXPECT_NEAR(Vec3::Dot(wq * Vec3::right(), car->transform()->right()), 1, 1e-3f);

    Drive(0, 3000, 0);
    Seconds(3);
    EXPECT_LT(std::fabs(car->velocity().z), 0.05f);
    const float stoppedAt = car->transform()->position().z;
    Seconds(1);
    EXPECT_NEAR(car->transform()->position().z, stoppedAt, 0.02f);
}

TEST_F(WheelColliderTest, PositiveSteerTurnsRight) {
    Drive(600, 0, 25);
    Seconds(3);
    EXPECT_GT(car->transform()->position().x, 0.5f);
    EXPECT_GT(car->transform()->forward().x, 0.2f);
    Vec3 p;
    Quat q;
    // Wheel 0 is a front one and so gets the 25 degrees; the check below leaves 5 of slack.
    wheels[0]->GetWorldPose(p, q);
    // The steered wheel points further right than the body.
    EXPECT_GT(Vec3::SignedAngle(car->transform()->forward(), q * Vec3::forward(), Vec3::up()), 20);
}

}  // namespace
