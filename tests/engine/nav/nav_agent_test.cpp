/*
 * Drives navigation agents over a ground with a wall across the middle and checks where they end
 * up. SetUp lays the same scene for every test; a test then places agents, gives a destination and
 * steps frames, while WalkTo also checks on each frame that the agent is outside the wall. A
 * destination has to outlast interruptions: after a stop, a move by code, time off the mesh or a
 * deactivation, the tests walk on without setting it again.
 */
#include "tests/engine/nav/nav_fixture.h"

#include "engine/physics/rigid_body.h"

#include <cmath>

using namespace engine;
using testing_support::NavFixture;

namespace {

// The wall's half sizes, 10 and 0.5, each grown by 0.2; height is ignored. With a radius of 0.5 an
// agent touching the face has its centre at z = 1, so the limit of 0.7 leaves 0.3 to spare.
bool InWall(Vec3 p) { return std::fabs(p.x) < 10.2f && std::fabs(p.z) < 0.7f; }

class NavAgentTest : public NavFixture {
protected:
    void SetUp() override {
        Ground();
        Wall();
        Surface();
    }
    // Steps until the agent is within `within` of `goal` or the time is up; false if never.
    bool WalkTo(NavAgent* a, Vec3 goal, float seconds, float within = 0.3f) {
        for (float t = 0; t < seconds; t += kFrame) {
            Step();
            EXPECT_FALSE(InWall(a->transform()->position())) << a->transform()->position().x << " " << a->transform()->position().z;
            const Vec3 p = a->transform()->position();
            if (Vec3(p.x - goal.x, 0, p.z - goal.z).magnitude() < within) return true;
        }
        return false;
    }
};

TEST_F(NavAgentTest, ReachesItsDestinationRoundTheWall) {
    NavAgent* a = Agent("Marker", {2, 0.5f, -8});
    a->speed = 5;
    a->set_destination({-2, 0, 8});
    // Asked before the test has stepped a frame: the agent already counts as on the mesh, though
    // placed half a metre above it.
    EXPECT_TRUE(a->isOnNavMesh());
    // Round the wall is about 27 m: a little over 5 s at 5 m/s.
    EXPECT_TRUE(WalkTo(a, {-2, 0, 8}, 8));
    EXPECT_NEAR(a->transform()->position().y, 0, 0.2f);
    // WalkTo returns up to 0.3 m short; the extra second lets the agent arrive and come to rest.
    StepSeconds(1);
    EXPECT_LT(Vec3::Distance(a->transform()->position(), a->destination()), 0.1f);
    EXPECT_LT(a->velocity().magnitude(), 0.1f);
}

TEST_F(NavAgentTest, DestinationChangedMidWay) {
    NavAgent* a = Agent("Marker", {2, 0, -8});
    a->speed = 5;
    a->set_destination({-2, 0, 8});
    StepSeconds(1.5f);
    const Vec3 midway = a->transform()->position();
    EXPECT_GT(Vec3::Distance(midway, {2, 0, -8}), 4);
    a->set_destination({-15, 0, -15});
    EXPECT_TRUE(WalkTo(a, {-15, 0, -15}, 6));
    EXPECT_NEAR(a->destination().x, -15, 0.01f);
}

TEST_F(NavAgentTest, StoppedAgentHaltsAndGoesOn) {
    NavAgent* a = Agent("Marker", {-15, 0, -15});
    a->speed = 4;
    a->set_destination({15, 0, -15});
    StepSeconds(1);
    a->set_isStopped(true);
    // Leaves time to lose speed; the position is compared only over the second after that.
    StepSeconds(1.5f);
    const Vec3 held = a->transform()->position();
    StepSeconds(1);
    EXPECT_NEAR(Vec3::Distance(a->transform()->position(), held), 0, 0.01f);
    a->set_isStopped(false);
    EXPECT_TRUE(WalkTo(a, {15, 0, -15}, 10));
}

TEST_F(NavAgentTest, SpeedZeroHoldsAndPausedTimeFreezes) {
    NavAgent* a = Agent("Marker", {-15, 0, -15});
    a->set_destination({15, 0, -15});
    StepSeconds(1);
    engine->set_timeScale(0);
    const Vec3 frozen = a->transform()->position();
    StepSeconds(1);
    // Compared exactly and without a wait, since paused time leaves nothing to slow down; speed
    // zero below gets two seconds and a tolerance.
    EXPECT_EQ(a->transform()->position(), frozen);
    engine->set_timeScale(1);
    a->speed = 0;
    StepSeconds(2);
    const Vec3 held = a->transform()->position();
    StepSeconds(1);
    EXPECT_NEAR(Vec3::Distance(a->transform()->position(), held), 0, 0.01f);
}

TEST_F(NavAgentTest, MovedByCodeItWalksOnFromThere) {
    NavAgent* a = Agent("Marker", {-15, 0, -15});
    a->set_destination({15, 0, -15});
    StepSeconds(1);
    a->transform()->set_position({-15, 0, 15});
    Step();
    EXPECT_NEAR(a->transform()->position().z, 15, 0.5f);
    // From the far side of the wall it must go round again.
    EXPECT_TRUE(WalkTo(a, {15, 0, -15}, 20));
}

// A marker that rides on a vehicle: the vehicle's own motion does not carry it, yet a move made
// by code in the vehicle's frame still puts it there.
TEST_F(NavAgentTest, CarriedByAMovingParentItKeepsItsOwnWay) {
    engine::GameObject* vehicle = Make("Vehicle");
    vehicle->transform()->set_position({-15, 0, -15});
    engine::GameObject* marker = Make("Marker", vehicle);
    NavAgent* a = marker->AddComponent<NavAgent>();
    a->set_destination({-15, 0, -5});
    StepSeconds(0.5f);
    const Vec3 before = a->transform()->position();
    for (int i = 0; i < 30; ++i) {
        // The vehicle slides sideways 0.2 m a frame, away from where the marker walks.
        vehicle->transform()->set_position(vehicle->transform()->position() + Vec3(0.2f, 0, 0));
        Step();
    }
    // The vehicle has moved 30 * 0.2 = 6 m; a marker carried along would be near x = -9 instead of
    // -15.
    EXPECT_NEAR(a->transform()->position().x, before.x, 0.3f);
    EXPECT_GT(a->transform()->position().z, before.z + 1);

    // With the vehicle at (-9, 0, -15) and not rotated, this is (-9, 0, 5) in the world, on the
    // ground beyond the wall.
    marker->transform()->set_localPosition({0, 0, 20});
    Step();
    const Vec3 placed = vehicle->transform()->position() + Vec3(0, 0, 20);
    EXPECT_NEAR(a->transform()->position().x, placed.x, 0.5f);
    EXPECT_NEAR(a->transform()->position().z, placed.z, 0.5f);
}

TEST_F(NavAgentTest, OffTheMeshItStaysPutAndSaysSo) {
    NavAgent* a = Agent("Marker", {100, 0, 100});
    a->set_destination({0, 0, -10});
    Step(10);
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_EQ(a->transform()->position(), Vec3(100, 0, 100));
    // Put on the mesh, it goes.
    a->transform()->set_position({-5, 0, -10});
    Step();
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(WalkTo(a, {0, 0, -10}, 5));
}

TEST_F(NavAgentTest, DeactivatedItLeavesTheCrowdAndComesBackWhereItIs) {
    NavAgent* a = Agent("Marker", {-15, 0, -15});
    a->set_destination({15, 0, -15});
    StepSeconds(1);
    a->gameObject()->SetActive(false);
    // No step in between: leaving the mesh, and rejoining it below, must show as soon as SetActive
    // returns.
    EXPECT_FALSE(a->isOnNavMesh());
    const Vec3 left = a->transform()->position();
    StepSeconds(1);
    EXPECT_EQ(a->transform()->position(), left);
    a->gameObject()->SetActive(true);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(WalkTo(a, {15, 0, -15}, 10));
}

TEST_F(NavAgentTest, RigidBodyOnTheAgentIsMadeKinematic) {
    NavAgent* a = Agent("Marker", {-15, 0, -15});
    Step();
    auto* body = a->gameObject()->AddComponent<RigidBody>();
    EXPECT_FALSE(body->isKinematic);
    // The agent takes over a body added later when the next frame runs, not at AddComponent.
    Step();
    EXPECT_TRUE(body->isKinematic);
}

TEST_F(NavAgentTest, ManyAgentsOutgrowTheFirstCrowd) {
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        // A grid of ten by ten, 1.5 m apart: i = 37 is column 7, row 3, at (-7.5, 0, -13.5).
        // Number 99 stands at (-4.5, 0, -4.5), so all start on one side of the wall, and a radius
        // of 0.3 keeps them from touching.
        agents.push_back(Agent("Marker" + std::to_string(i), {-18 + (i % 10) * 1.5f, 0, -18 + (i / 10) * 1.5f}));
        agents.back()->radius = 0.3f;
    }
    Step();
    for (NavAgent* a : agents) EXPECT_TRUE(a->isOnNavMesh()) << a->name();
    const Vec3 start = agents[99]->transform()->position();
    agents[99]->set_destination({15, 0, 15});
    StepSeconds(4);
    EXPECT_GT(Vec3::Distance(agents[99]->transform()->position(), start), 8);
}

}  // namespace
