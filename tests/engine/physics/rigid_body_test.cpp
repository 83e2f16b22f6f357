/*
 * Steps rigid bodies through 0.02 s ticks and checks where they end up and how fast they move.
 * Each test builds its own scene with the fixture's helpers, acts on a body or its transform, then
 * steps before reading the motion back. Two tests cast a ray right after a change, with no step
 * between, because queries must see moves and removals at once. The force and spin tests turn
 * gravity off so that only what they apply counts.
 */
#include "tests/engine/physics/physics_fixture.h"

#include "engine/core/engine.h"

using namespace engine;
using testing_support::PhysicsFixture;

namespace {

class RigidBodyTest : public PhysicsFixture {};

TEST_F(RigidBodyTest, BoxFallsAndRestsOnGround) {
    Ground();
    RigidBody* box = Box("Box", {0, 3, 0});
    Seconds(3);
    const Vec3 p = box->transform()->position();
    EXPECT_NEAR(p.y, 0.5f, 0.03f);
    EXPECT_NEAR(p.x, 0, 1e-3f);
    EXPECT_NEAR(p.z, 0, 1e-3f);
    EXPECT_LT(box->velocity().magnitude(), 0.05f);
    EXPECT_LT(Quat::Angle(box->transform()->rotation(), Quat::identity()), 1.0f);
}

TEST_F(RigidBodyTest, ScaledColliderRestsHigher) {
    Ground();
    RigidBody* box = Box("Box", {0, 3, 0});
    box->transform()->set_localScale({2, 2, 2});
    Seconds(3);
    // The scaled box is 2 high, so its centre rests at 1.
    EXPECT_NEAR(box->transform()->position().y, 1.0f, 0.03f);
    // Scaling at run time rebuilds the shape.
    box->transform()->set_localScale({1, 1, 1});
    // Shrunk about its centre at y = 1, the box hangs half a metre above the ground and has to
    // drop to 0.5.
    Seconds(2);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
}

TEST_F(RigidBodyTest, ForceModesChangeVelocityAsDocumented) {
    world->set_gravity(Vec3::zero());
    struct Case {
        ForceMode mode;
        float amount;
        float expected;  // velocity after one step of 0.02 s on a body of mass 2
    };
    // Force and Acceleration are multiplied by the step, Force and Impulse divided by the mass:
    // 100 * 0.02 / 2 = 1, 50 * 0.02 = 1 and 2 / 2 = 1. VelocityChange uses neither and stays 2.
    const Case cases[] = {
        {ForceMode::Force, 100, 1},        // a = 50 for 0.02 s
        {ForceMode::Acceleration, 50, 1},  // whatever the mass
        {ForceMode::Impulse, 2, 1},
        {ForceMode::VelocityChange, 2, 2},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Bodies from earlier cases stay in the world, so each new one starts 3 m further along x,
        // clear of the others' paths along z.
        RigidBody* b = Box("B" + std::to_string(i), {static_cast<float>(i) * 3, 0, 0}, Vec3::one(), 2);
        b->angularDrag = 0;
        Steps(1);
        b->AddForce({0, 0, c.amount}, c.mode);
        Steps(1);
        EXPECT_NEAR(b->velocity().z, c.expected, 1e-3f) << "case " << i;
        EXPECT_NEAR(b->velocity().x, 0, 1e-4f);
        // The force lasts one step only.
        Steps(1);
        // A force that was kept would double the first case to 2 here.
        EXPECT_NEAR(b->velocity().z, c.expected, 1e-3f) << "case " << i;
        ++i;
    }
}

TEST_F(RigidBodyTest, AngularVelocityFollowsTheLeftHandRule) {
    world->set_gravity(Vec3::zero());
    RigidBody* b = Box("Spinner", {0, 0, 0});
    b->angularDrag = 0;
    // About up, forward swings towards right.
    b->set_angularVelocity({0, 1, 0});
    // Ten steps at 1 rad/s turn the box 0.2 rad, so forward.x becomes sin 0.2, about 0.2. Turning
    // the other way would make it negative.
    Steps(10);
    const Vec3 f = b->transform()->forward();
    EXPECT_GT(f.x, 0.15f);
    EXPECT_NEAR(b->angularVelocity().y, 1, 1e-3f);
    // Torque about right tips forward down.
    RigidBody* c = Box("Tipper", {5, 0, 0});
    // This body keeps its default angular drag, unlike the first, so the limit below is looser
    // than the 0.2 rad of an undamped turn.
    c->AddTorque({1, 0, 0}, ForceMode::VelocityChange);
    Steps(10);
    EXPECT_LT(c->transform()->forward().y, -0.05f);
}

TEST_F(RigidBodyTest, TransformMovedByCodeTeleportsTheBody) {
    Ground();
    RigidBody* box = Box("Box", {0, 0.5f, 0});
    Seconds(1);
    box->transform()->set_position({5, 3, -2});
    Steps(1);
    const Vec3 p = box->transform()->position();
    EXPECT_NEAR(p.x, 5, 1e-3f);
    EXPECT_NEAR(p.z, -2, 1e-3f);
    // One step of falling from 3 costs far less than the 0.1 allowed, so this shows the body
    // started from its new height.
    EXPECT_GT(p.y, 2.9f);
    Seconds(2);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(box->transform()->position().x, 5, 1e-2f);
    // A turn by code reaches the body too, and the ray sees the box at once.
    box->transform()->set_position({-4, 0.5f, 0});
    RaycastHit hit;
    // If the move were only picked up at the next step, the ray would meet the ground here, as the
    // box was last simulated at x = 5.
    ASSERT_TRUE(Physics::Raycast({-4, 5, 0}, Vec3::down(), hit));
    EXPECT_EQ(hit.collider->gameObject(), box->gameObject());
}

TEST_F(RigidBodyTest, KinematicMovePositionPushesDynamicBox) {
    Ground();
    RigidBody* pusher = Box("Pusher", {-2, 0.5f, 0});
    pusher->isKinematic = true;
    RigidBody* box = Box("Box", {0, 0.5f, 0});
    Seconds(0.5f);
    Vec3 target = pusher->transform()->position();
    Vec3 kinematicVelocity;
    for (int i = 0; i < 100; ++i) {
        target.x += 0.04f;  // 2 m/s
        pusher->MovePosition(target);
        Steps(1);
        // Sampled before contact: the faces start 1 m apart, which takes 25 steps at 0.04 each,
        // and by now the pusher has gone 0.44.
        if (i == 10) kinematicVelocity = pusher->velocity();
    }
    EXPECT_NEAR(pusher->transform()->position().x, target.x, 1e-3f);
    EXPECT_NEAR(kinematicVelocity.x, 2, 0.05f);
    EXPECT_GT(box->transform()->position().x, 1.0f);
    // The pusher ends near x = 2, so the box must have been driven ahead of it, not passed
    // through.
    EXPECT_GT(box->transform()->position().x, pusher->transform()->position().x);
}

TEST_F(RigidBodyTest, FrozenRotationAndCentreOfMassHold) {
    Ground();
    // A box dropped on an edge would tip over; a frozen one lands on the edge's line and stays.
    RigidBody* b = Box("Frozen", {0, 2, 0});
    b->freezeRotation = true;
    b->transform()->set_rotation(Quat::Euler(0, 0, 45));
    Seconds(2);
    EXPECT_LT(Quat::Angle(b->transform()->rotation(), Quat::Euler(0, 0, 45)), 0.5f);
    // Standing on an edge at 45 degrees, a unit box has its centre half a diagonal up, about
    // 0.707. Had it tipped onto a face, this would be 0.5.
    EXPECT_NEAR(b->transform()->position().y, std::sqrt(0.5f), 0.04f);
    EXPECT_EQ(b->worldCenterOfMass().x, b->transform()->position().x);
}

TEST_F(RigidBodyTest, DestroyedBodyLeavesAtOnce) {
    Ground();
    RigidBody* box = Box("Box", {0, 0.5f, 0});
    Seconds(0.5f);
    Destroy(box->gameObject());
    RaycastHit hit;
    // Cast before any step: a box still in the world would be hit first, at y = 1.
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vec3::down(), hit));
    EXPECT_EQ(hit.collider->name(), "Ground");
    // Stepping on shows that the removal leaves nothing behind that logs an error.
    Steps(2);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
