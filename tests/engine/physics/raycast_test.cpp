/*
 * Casts rays into a small scene and checks which collider answers, how far away and with what
 * normal. SetUp stacks a trigger, a crate and the ground over the origin, so a ray straight down
 * could meet all three, and the layer mask and trigger choice decide which one it reports. The
 * expected distances follow from the heights set there, so moving an object means working them out
 * again.
 */
#include "tests/engine/physics/physics_fixture.h"

#include "engine/core/engine.h"

using namespace engine;
using testing_support::PhysicsFixture;

namespace {

class RaycastTest : public PhysicsFixture {
protected:
    // The top faces lie at 4.5 for the zone, 2.5 for the crate and 0 for the ground. The crate is
    // kinematic so that it stays at y = 2 instead of falling.
    void SetUp() override {
        ground = Ground();
        ground->gameObject()->set_layer(1);
        crate = Box("Crate", {0, 2, 0});
        crate->isKinematic = true;
        crate->gameObject()->set_layer(3);
        zone = Trigger("Zone", {0, 4, 0}, {2, 1, 2});
        Steps(1);
    }
    BoxCollider* ground = nullptr;
    RigidBody* crate = nullptr;
    BoxCollider* zone = nullptr;
};

TEST_F(RaycastTest, MaskAndTriggersDecideWhatIsHit) {
    struct Case {
        uint32_t mask;
        QueryTriggerInteraction triggers;
        const char* expected;
        float distance;
    };
    // Each ray starts at y = 10, so the distance is 10 less the height of the top face. The fourth
    // case allows triggers but still gets the crate, because the zone is not on layer 3.
    const Case cases[] = {
        {kAllLayers, QueryTriggerInteraction::Collide, "Zone", 10 - 4.5f},
        {kAllLayers, QueryTriggerInteraction::Ignore, "Crate", 10 - 2.5f},
        {kAllLayers & ~(1u << 3), QueryTriggerInteraction::Ignore, "Ground", 10},
        {1u << 3, QueryTriggerInteraction::Collide, "Crate", 10 - 2.5f},
        {1u << 5, QueryTriggerInteraction::Collide, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool found = Physics::Raycast({0.2f, 10, -0.1f}, Vec3::down(), 100, c.mask, hit, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(found);
            // The hit is made new for each case, so this shows that a miss fills in no collider.
            EXPECT_EQ(hit.collider, nullptr);
            continue;
        }
        ASSERT_TRUE(found) << c.expected;
        EXPECT_EQ(hit.collider->name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.expected;
        EXPECT_NEAR(hit.point.y, 10 - c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, -0.1f, 1e-4f);
        EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    }
    // Too short to reach the ground under the crate's layer mask.
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0.2f, 10, -0.1f}, Vec3::down(), 9, 1u << 1, hit, true));
}

TEST_F(RaycastTest, SideNormalsKeepTheLeftHandedAxes) {
    struct Case {
        Vec3 from;
        Vec3 dir;
        Vec3 normal;
    };
    // Each ray starts 5 from the crate's centre and meets a face half a metre nearer, hence 4.5. A
    // flipped z axis would swap the first two normals.
    const Case cases[] = {
        {{0, 2, -5}, Vec3::forward(), Vec3::back()},
        {{0, 2, 5}, Vec3::back(), Vec3::forward()},
        {{5, 2, 0}, Vec3::left(), Vec3::right()},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.from, c.dir, 20, 1u << 3, hit, true));
        EXPECT_LT(Vec3::Distance(hit.normal, c.normal), 1e-3f);
        EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    }
}

TEST_F(RaycastTest, ChildColliderReportsTheBodysObject) {
    GameObject* arm = Make("Arm", crate->gameObject());
    arm->transform()->set_localPosition({3, 0, 0});
    arm->set_layer(3);
    auto* armBox = arm->AddComponent<BoxCollider>();
    RaycastHit hit;
    // The arm has no body of its own, so the hit names its collider but the crate's body and
    // transform. Its top is at 2 + 0.5, which gives 10 - 2.5 = 7.5. No step is run after adding
    // it: the query has to see it already.
    ASSERT_TRUE(Physics::Raycast({3, 10, 0}, Vec3::down(), 100, kAllLayers, hit, true));
    EXPECT_EQ(hit.collider, armBox);
    EXPECT_EQ(hit.rigidbody, crate);
    EXPECT_EQ(hit.transform, crate->transform());
    EXPECT_EQ(armBox->attachedRigidbody(), crate);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    // The crate's own collider is still its first child.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vec3::down(), 100, 1u << 3, hit, true));
    EXPECT_EQ(hit.collider, crate->GetComponent<BoxCollider>());
    // Static colliders report themselves.
    ASSERT_TRUE(Physics::Raycast({10, 10, 0}, Vec3::down(), 100, kAllLayers, hit, true));
    EXPECT_EQ(hit.transform, ground->transform());
    EXPECT_EQ(hit.rigidbody, nullptr);
    // A child on another layer is masked on its own.
    arm->set_layer(0);
    // The crate is still on layer 3, so a mask tested against the body's layer would wrongly hit
    // here.
    EXPECT_FALSE(Physics::Raycast({3, 10, 0}, Vec3::down(), 100, 1u << 3, hit, true));
    const Bounds b = armBox->bounds();
    EXPECT_NEAR(b.center.x, 3, 1e-3f);
    EXPECT_NEAR(b.extents.y, 0.5f, 0.05f);
}

}  // namespace
