#include "tests/engine/physics/physics_fixture.h"

#include "engine/core/engine.h"

using namespace engine;
using testing_support::PhysicsFixture;
using testing_support::PhysicsRecorder;

namespace {

class PhysicsEventsTest : public PhysicsFixture {};

TEST_F(PhysicsEventsTest, ContactEnterOnceWithPointOnSurfaceAndSlopeNormal) {
    BoxCollider* slope = Ground("Slope");
    // Rolled about forward: right rolls up, so the surface faces up and to the left.
    slope->transform()->set_rotation(Quat::Euler(0, 0, 20));
    slope->transform()->set_position(Vec3::zero());
    auto* groundEar = slope->gameObject()->AddComponent<PhysicsRecorder>();
    const Vec3 normal = slope->transform()->up();
    ASSERT_LT(normal.x, -0.3f);
    RigidBody* box = Box("Box", normal * 1.1f);
    box->transform()->set_rotation(slope->transform()->rotation());
    auto* ear = box->gameObject()->AddComponent<PhysicsRecorder>();
    Seconds(1.5f);

    ASSERT_EQ(ear->Count("contact"), 1);
    const Collision& c = ear->events[0].collision;
    EXPECT_EQ(c.gameObject, slope->gameObject());
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_GT(c.contactCount(), 0);
    for (const ContactPoint& p : c.contacts) {
        EXPECT_GT(Vec3::Dot(p.normal, normal), 0.99f);
        // On the slope's top face, half a metre above its centre along the normal.
        EXPECT_NEAR(Vec3::Dot(p.point, normal), 0.5f, 0.03f);
        EXPECT_EQ(p.thisCollider->gameObject(), box->gameObject());
    }
    // The box slid down; seen from the falling box, the slope came up at it.
    EXPECT_LT(box->transform()->position().x, -0.5f);
    EXPECT_GT(Vec3::Dot(c.relativeVelocity, normal), 0.5f);

    ASSERT_EQ(groundEar->Count("contact"), 1);
    const Collision& g = groundEar->events[0].collision;
    EXPECT_EQ(g.rigidbody, box);
    EXPECT_EQ(g.transform, box->transform());
    EXPECT_LT(Vec3::Dot(g.GetContact(0).normal, normal), -0.99f);
}

TEST_F(PhysicsEventsTest, TriggerPairsEnterAndExitOncePerPair) {
    BoxCollider* ground = Ground();
    BoxCollider* zone = Trigger("Zone", {0, 1, 0}, {2, 2.2f, 2});
    auto* ear = zone->gameObject()->AddComponent<PhysicsRecorder>();
    // Static over static: the ground is reported too.
    Steps(1);
    EXPECT_EQ(ear->Count("enter", "Ground"), 1);

    RigidBody* box = Box("Box", {0, 4, 0}, {0.5f, 0.5f, 0.5f});
    auto* boxEar = box->gameObject()->AddComponent<PhysicsRecorder>();
    Seconds(2);
    EXPECT_EQ(ear->Count("enter", "Box"), 1);
    EXPECT_EQ(boxEar->Count("enter", "Zone"), 1);
    EXPECT_EQ(ear->Count("exit"), 0);

    // Destroyed inside: one exit for the trigger, nothing more for the intruder.
    Destroy(box->gameObject());
    const auto boxLog = boxEar->log;
    const size_t heard = boxLog->size();
    Steps(3);
    EXPECT_EQ(ear->Count("exit", "Box"), 1);
    EXPECT_EQ(boxLog->size(), heard);

    // Disabling the ground's collider is an exit; enabling it again an enter.
    ground->set_enabled(false);
    Steps(1);
    EXPECT_EQ(ear->Count("exit", "Ground"), 1);
    ground->set_enabled(true);
    Steps(1);
    EXPECT_EQ(ear->Count("enter", "Ground"), 2);

    // Moving the trigger away and back.
    zone->transform()->set_position({0, 10, 0});
    Steps(1);
    EXPECT_EQ(ear->Count("exit", "Ground"), 2);
    zone->transform()->set_position({0, 1, 0});
    Steps(1);
    EXPECT_EQ(ear->Count("enter", "Ground"), 3);
    EXPECT_EQ(ear->Count("enter"), 4);
    EXPECT_EQ(ear->Count("contact"), 0);
}

TEST_F(PhysicsEventsTest, TriggerCreatedOverCollidersReportsAtNextStep) {
    Ground();
    RigidBody* box = Box("Box", {0, 0.5f, 0});
    Seconds(1);
    BoxCollider* zone = Trigger("Zone", {0, 0.5f, 0}, {3, 3, 3});
    auto* ear = zone->gameObject()->AddComponent<PhysicsRecorder>();
    Steps(1);
    EXPECT_EQ(ear->Count("enter", "Box"), 1);
    EXPECT_EQ(ear->Count("enter", "Ground"), 1);
    // Deactivating the intruder's object is an exit at the next step.
    box->gameObject()->SetActive(false);
    Steps(1);
    EXPECT_EQ(ear->Count("exit", "Box"), 1);
    EXPECT_EQ(ear->Count("exit"), 1);
}

TEST_F(PhysicsEventsTest, DestroyedObjectsGetNoFurtherCallbacks) {
    Ground();
    RigidBody* box = Box("Box", {0, 2, 0});
    auto* ear = box->gameObject()->AddComponent<PhysicsRecorder>();
    Steps(1);
    Destroy(box->gameObject());
    const auto heard = ear->log;
    // Still findable this frame, but gone from the world: no contact comes.
    Steps(1);
    EXPECT_EQ(heard->size(), 0u);
}

TEST_F(PhysicsEventsTest, IgnoredPairsPassThroughEachOther) {
    BoxCollider* ground = Ground();
    RigidBody* box = Box("Ghost", {0, 2, 0});
    RigidBody* other = Box("Solid", {3, 2, 0});
    auto* collider = box->GetComponent<BoxCollider>();
    Physics::IgnoreCollision(collider, ground);
    EXPECT_TRUE(Physics::GetIgnoreCollision(ground, collider));
    Steps(10);
    // Rebuilding the ground keeps the pair ignored.
    ground->size = {40, 1.2f, 40};
    Seconds(1.5f);
    EXPECT_LT(box->transform()->position().y, -2);
    EXPECT_NEAR(other->transform()->position().y, 0.6f, 0.05f);
    Physics::IgnoreCollision(collider, ground, false);
    EXPECT_FALSE(Physics::GetIgnoreCollision(ground, collider));
}

TEST_F(PhysicsEventsTest, LayerMatrixKeepsLayersApart) {
    Ground();
    RigidBody* box = Box("Box", {0, 2, 0});
    box->gameObject()->set_layer(4);
    Physics::IgnoreLayerCollision(0, 4);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(4, 0));
    Seconds(1.5f);
    EXPECT_LT(box->transform()->position().y, -2);
}

TEST_F(PhysicsEventsTest, ThrowingListenerIsLoggedAndOthersStillHear) {
    ExpectError("OnContactEnter on 'Box' threw: boom");
    struct Thrower : Component {
        void OnContactEnter(const Collision&) override { throw std::runtime_error("boom"); }
    };
    Ground();
    RigidBody* box = Box("Box", {0, 1, 0});
    box->gameObject()->AddComponent<Thrower>();
    auto* ear = box->gameObject()->AddComponent<PhysicsRecorder>();
    Seconds(1);
    EXPECT_EQ(ear->Count("contact"), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
}

}  // namespace
