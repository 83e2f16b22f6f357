/*
 * Drives an AI component frame by frame and checks the speed and direction it signals, the path
 * point it aims for and how it handles its marker. The marker is a navigation agent that runs
 * ahead, and the driver steers its body after it. Driver() builds both with the driver inactive,
 * the test then sets the path and limits, Go() switches the driver on, and the results are read
 * after a step. Tests that leave out Ground() have no navigation mesh for the marker to walk on.
 * The last test joins the driver to a physical car and lets it run a whole loop.
 */
#include "game/Scripts/Vehicle/ai.h"
#include "game/Scripts/Vehicle/path_point.h"
#include "game/Scripts/Vehicle/vehicle.h"
#include "tests/game/game_fixture.h"
#include "engine/data/json.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

#include <memory>
#include <string>
#include <vector>

using engine::GameObject;
using engine::NavAgent;
using engine::Transform;
using engine::Vec3;

namespace {

class AITest : public game_testing::GameFixture {
protected:
    // Navigation first, as the runtime installs it.
    engine::NavSystem* nav = engine::NavSystem::Install(*engine);
    // Keep this below nav: members are initialised in the order they are declared, and that alone
    // puts navigation first.
    engine::PhysicsWorld* world = engine::PhysicsWorld::Install(*engine, engine::PhysicsWorld::Settings{});

    // An 80 x 80 ground with its top at y = 0 and the scene's navigation surface.
    void Ground() {
        GameObject* g = Make("Ground");
        g->transform()->set_position({0, -0.5f, 0});
        g->AddComponent<engine::BoxCollider>()->size = {80, 1, 80};
        Make("Navigation")->AddComponent<engine::NavMeshSurface>()->cellSize = 0.25f;
    }
    // A driver object (inactive until Go) with its marker and a body of its own.
    AI* Driver(Vec3 at, Vec3 markerAt) {
        // Each call overwrites driverObject and agent, so a test that builds several drivers must
        // destroy the pair before the next call or lose its hold on them.
        driverObject = MakeInactive("Driver");
        driverObject->transform()->set_position(at);
        GameObject* marker = Make("Marker");
        marker->transform()->set_position(markerAt);
        agent = marker->AddComponent<NavAgent>();
        AI* ai = driverObject->AddComponent<AI>();
        ai->agent = agent;
        ai->body = driverObject->transform();
        // The listeners write to members shared by every driver of a test, and nothing here resets
        // them. A test that counts signals per case clears them itself.
        ai->speed.AddListener([this](float v) { speeds.push_back(v); });
        ai->direction.AddListener([this](Vec3 v) { directions.push_back(v); });
        ai->onPathEnded.AddListener([this] { ++ended; });
        return ai;
    }
    void Go() { driverObject->SetActive(true); }
    // The children's order is the path order. With linked, each child also gets a PathPoint, whose
    // forward and backward lists start empty for the test to fill; without it the driver has only
    // the child order to go by.
    Transform* Holder(const std::vector<Vec3>& points, bool linked = false) {
        GameObject* holder = Make("Path");
        // The tag marks the holder as a path for the test in which the driver has no target and
        // must find one.
        holder->tag = "Path";
        for (size_t i = 0; i < points.size(); ++i) {
            GameObject* p = Make("Point" + std::to_string(i), holder);
            p->transform()->set_position(points[i]);
            if (linked) p->AddComponent<PathPoint>();
        }
        return holder->transform();
    }
    static PathPoint* Point(Transform* holder, int i) { return holder->GetChild(i)->GetComponent<PathPoint>(); }
    // The stored index, as a scene sets it.
    static void SetStoredIndex(AI* ai, int index) {
        // The value goes in through the reflected field, as loaded data would, so a test can store
        // an index that no child has, such as -1 or 9.
        engine::DataReader r("test");
        engine::ReflectionOf<AI>().FindField("currentPathIndex")->Read(ai, engine::Json(index), r);
    }

    GameObject* driverObject = nullptr;
    NavAgent* agent = nullptr;
    std::vector<float> speeds;
    std::vector<Vec3> directions;
    int ended = 0;
};

// One placement of the body, with yaw in degrees, and the signals expected from it. The direction
// is a unit vector in the body's own frame, or zero when the body stands on the marker.
struct LeadCase {
    const char* what;
    Vec3 body;
    float yaw;
    float speed;
    Vec3 direction;
};

TEST_F(AITest, DriveValueAndDirectionFollowTheLead) {
    // The marker stands at the origin; speedRatio 0.5, maxSpeed 10.
    const LeadCase cases[] = {
        {"3 behind", {0, 0, -3}, 0, 4.5f, {0, 0, 1}},
        {"5 behind, capped", {0, 0, -5}, 0, 10, {0, 0, 1}},
        {"at the marker", {0, 0, 0}, 0, 0, {0, 0, 0}},
        {"turned right, marker on its left", {0, 0, -2}, 90, 2, {-1, 0, 0}},
        {"to the side and below", {3, -4, 0}, 0, 10, {-0.6f, 0.8f, 0}},
    };
    // The drive value is speedRatio times the squared distance, capped at maxSpeed: 3 behind gives
    // 0.5 * 9 = 4.5, while 5 behind gives 12.5 and is cut to 10. With a yaw of 90 the body faces
    // +x, so a marker toward +z lies on its left, at local -x.
    for (const LeadCase& c : cases) {
        AI* ai = Driver(c.body, {0, 0, 0});
        ai->speedRatio = 0.5f;
        ai->maxSpeed = 10;
        driverObject->transform()->set_rotation(engine::Quat::Euler(0, c.yaw, 0));
        Go();
        // Cleared after activation, so the lists hold the signals of the one step below and none
        // from the case before.
        speeds.clear();
        directions.clear();
        Step();
        ASSERT_EQ(speeds.size(), 1u) << c.what;
        EXPECT_NEAR(speeds[0], c.speed, 1e-4f) << c.what;
        EXPECT_NEAR(Vec3::Distance(directions[0], c.direction), 0, 1e-4f) << c.what;
        // A driver left alive would go on signalling into the same lists, and the next case would
        // count more than one speed.
        engine::DestroyImmediate(driverObject);
        engine::DestroyImmediate(agent->gameObject());
    }
}

TEST_F(AITest, PlainChildrenAreDrivenInOrderAndWrapWithPathEnded) {
    Ground();
    Transform* holder = Holder({{10, 0, 10}, {-10, 0, 10}, {-10, 0, -10}, {10, 0, -10}});
    AI* ai = Driver({0, 0, 0}, {0, 0, 0});
    ai->target = holder;
    ai->isPath = true;
    // The first step moves on from the stored index, so 2 becomes 3 before the body has reached
    // anything.
    SetStoredIndex(ai, 2);
    Go();
    Step();
    EXPECT_EQ(ai->currentPathIndex(), 3);
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(agent->isOnNavMesh());
    // The tolerance is a little more than one 0.25 cell of the navigation mesh, as the destination
    // need not fall exactly on the point.
    EXPECT_NEAR(Vec3::Distance(agent->destination(), {10, 0, -10}), 0, 0.3f);
    // The body arrives at the last child.
    driverObject->transform()->set_position({10, 0, -9});
    // The body is now 1 from child 3, near enough to count as arrived. The index goes from 3 to 0,
    // and that wrap is what raises onPathEnded. The new destination is read one step later.
    Step();
    EXPECT_EQ(ai->currentPathIndex(), 0);
    EXPECT_EQ(ended, 1);
    Step();
    EXPECT_NEAR(Vec3::Distance(agent->destination(), {10, 0, 10}), 0, 0.3f);
}

// The car stops its driver when its trip ends and stands where the path left it; a stopped
// driver must not go on along the path, nor hear its end again, however near a point it stands.
TEST_F(AITest, AStoppedDriverStandingOnItsPointsNeitherMovesOnNorEndsThePath) {
    Ground();
    Transform* holder = Holder({{0, 0, 10}, {0, 0, 20}});
    AI* ai = Driver({0, 0, 0}, {0, 0, 0});
    ai->target = holder;
    ai->isPath = true;
    ai->triggerDistance = 4;
    Go();
    Step();
    ai->set_isStopped(true);
    const int index = ai->currentPathIndex();
    // The first step left the index at 1, the point at z = 20. A running driver put there would be
    // within the trigger distance of 4, wrap to 0 and raise the end, so visiting both points twice
    // gives it every chance to move on.
    for (const Vec3 at : {Vec3{0, 0, 10}, Vec3{0, 0, 20}, Vec3{0, 0, 10}, Vec3{0, 0, 20}}) {
        driverObject->transform()->set_position(at);
        Step(2);
    }
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(ai->currentPathIndex(), index);
}

TEST_F(AITest, FallbackLeavesAnOffMeshMarkerItsOldDestination) {
    Transform* holder = Holder({{10, 0, 10}, {-10, 0, 10}});
    // Far from where a marker without a destination aims (the origin), so it never arrives.
    AI* ai = Driver({0, 0, -50}, {0, 0, -50});
    ai->target = holder;
    ai->isPath = true;
    Go();
    Step();
    // The index moves on even though the marker is off the mesh; only the marker's path is left
    // alone.
    EXPECT_EQ(ai->currentPathIndex(), 1);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->hasPath());
}

struct StoredIndexCase {
    int stored;
    int childCount;
    int after;
    int ended;
};

TEST_F(AITest, StoredIndexOutsideTheChildrenWrapsBeforeUse) {
    const StoredIndexCase cases[] = {
        {6, 4, 3, 0},   // 6 is child 2; the next is 3
        {9, 4, 2, 0},   // 9 is child 1
        {-1, 4, 0, 1},  // -1 is the last child: stepping on wraps to the first
        {3, 4, 0, 1},   // inside: plain stepping past the end
    };
    for (const StoredIndexCase& c : cases) {
        std::vector<Vec3> points;
        // The points lie at z = 20 and the body at z = -50, at least 70 away, so the index changes
        // only by the one move made at the start.
        for (int i = 0; i < c.childCount; ++i) points.push_back({static_cast<float>(i) * 5, 0, 20});
        Transform* holder = Holder(points);
        AI* ai = Driver({0, 0, -50}, {0, 0, -50});
        ai->target = holder;
        ai->isPath = true;
        SetStoredIndex(ai, c.stored);
        ended = 0;
        Go();
        Step();
        EXPECT_EQ(ai->currentPathIndex(), c.after) << c.stored;
        EXPECT_EQ(ended, c.ended) << c.stored;
        engine::DestroyImmediate(driverObject);
        engine::DestroyImmediate(agent->gameObject());
        engine::DestroyImmediate(holder->gameObject());
    }
}

TEST_F(AITest, HolderWithoutChildrenDoesNothing) {
    Ground();
    Transform* holder = Holder({});
    AI* ai = Driver({0, 0, 0}, {0, 0, 0});
    ai->target = holder;
    ai->isPath = true;
    SetStoredIndex(ai, 4);
    Go();
    Step(5);
    // CleanPath must also cope with a holder that has no children: the stored 4 ends as 0 and no
    // end is raised.
    ai->CleanPath();
    Step();
    EXPECT_EQ(ai->currentPathIndex(), 0);
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(agent->hasPath());
    // Five steps and one more: the driver still signals a speed each frame when it has no point to
    // aim for.
    EXPECT_EQ(speeds.size(), 6u);
}

TEST_F(AITest, NextPointIsChosenBySideOfApproach) {
    // A at the origin facing +z; B ahead, C behind.
    Transform* holder = Holder({{0, 0, 0}, {0, 0, 20}, {0, 0, -20}}, true);
    PathPoint* a = Point(holder, 0);
    a->forward = {Point(holder, 1)};
    a->backward = {Point(holder, 2)};
    struct Approach {
        const char* what;
        Vec3 from;
        int next;
    };
    // The side is judged along the point's own forward axis, not by distance. Level with the point
    // counts as coming from behind, so {5, 0, 0} takes the forward link.
    const Approach approaches[] = {
        {"from behind", {0, 0, -5}, 1},
        {"level with it", {5, 0, 0}, 1},
        {"from in front", {1, 0, 5}, 2},
    };
    for (const Approach& c : approaches) {
        GameObject* at = Make("At");
        at->transform()->set_position(c.from);
        EXPECT_EQ(a->Get(*at->transform()), Point(holder, c.next)) << c.what;
        engine::DestroyImmediate(at);
    }
    EXPECT_EQ(a->childIndex(), 0);
    EXPECT_EQ(Point(holder, 2)->childIndex(), 2);

    // Through the driver: coming from in front of the turned point it takes the backward link.
    holder->GetChild(0)->set_rotation(engine::Quat::Euler(0, 180, 0));
    // After the half turn the point faces -z, so a body at z = -5 is in front of it and child 2,
    // at z = -20, comes next. With no mesh in this test the destination is the point itself, hence
    // the tight tolerance.
    AI* ai = Driver({0, 0, -5}, {0, 0, -5});
    ai->target = holder;
    ai->isPath = true;
    Go();
    Step();
    EXPECT_EQ(ai->currentPathIndex(), 2);
    EXPECT_NEAR(Vec3::Distance(agent->destination(), {0, 0, -20}), 0, 1e-4f);
}

TEST_F(AITest, TwoForwardLinksAreChosenEvenlyAndAnEmptySideFallsBackToChildOrder) {
    Transform* holder = Holder({{0, 0, 0}, {20, 0, 20}, {-20, 0, 20}, {0, 0, 40}}, true);
    Point(holder, 0)->forward = {Point(holder, 1), Point(holder, 2)};
    AI* ai = Driver({0, 0, -5}, {0, 0, -5});
    ai->target = holder;
    ai->isPath = true;
    Go();
    Step();
    // Seeded after the first step, which has already made a draw of its own, so the 400 counted
    // draws are the same on each run.
    engine::Random::Seed(7);
    int counts[4] = {};
    for (int i = 0; i < 400; ++i) {
        // CleanPath starts again from child 0 and picks its successor, so each round repeats the
        // same choice instead of walking on to child 3. An even split gives about 200 each with a
        // deviation of 10, which leaves the limit of 150 far outside chance.
        ai->CleanPath();
        ++counts[ai->currentPathIndex()];
    }
    EXPECT_EQ(counts[1] + counts[2], 400);
    EXPECT_GT(counts[1], 150);
    EXPECT_GT(counts[2], 150);
    // From in front, with no backward links: the next child in order.
    driverObject->transform()->set_position({0, 0, 5});
    ai->CleanPath();
    EXPECT_EQ(ai->currentPathIndex(), 1);
    EXPECT_EQ(ended, 0);
}

TEST_F(AITest, MarkerTooFarAheadIsHeldThenPutBackAheadOfTheStuckBody) {
    AI* ai = Driver({0, 0, -12}, {0, 0, 0});
    ai->maxAgentDistance = 10;
    ai->agentCanBeTeleported = true;
    agent->speed = 6;
    Go();
    Step();
    // The lead is 12 and the limit 10, so the marker is stopped by setting its speed to 0, and
    // agentSpeed() keeps the 6 it had.
    EXPECT_FLOAT_EQ(agent->speed, 0);
    EXPECT_FLOAT_EQ(ai->agentSpeed(), 6);
    // The marker is not put back at once: after 59 steps in all it is still in place, and by the
    // 62nd it has moved. It then stands exactly maxAgentDistance ahead of the body, at -12 + 10 =
    // -2.
    Step(58);
    EXPECT_EQ(agent->transform()->position(), Vec3(0, 0, 0));
    Step(3);
    EXPECT_NEAR(Vec3::Distance(agent->transform()->position(), {0, 0, -2}), 0, 1e-4f);
    // Back within the lead: the saved speed returns.
    Step();
    EXPECT_FLOAT_EQ(agent->speed, 6);
    // The saved speed returns to 0 once it has been handed back to the marker.
    EXPECT_FLOAT_EQ(ai->agentSpeed(), 0);
}

TEST_F(AITest, HeldMarkerWithoutTeleportingStaysAndIsFreedWhenTheBodyCatchesUp) {
    AI* ai = Driver({0, 0, -12}, {0, 0, 0});
    ai->maxAgentDistance = 10;
    agent->speed = 6;
    Go();
    // Teleporting is not switched on here, so a wait well past the delay of the test above must
    // leave the marker where it is. Only the body coming within 10, at z = -9, frees it.
    StepSeconds(3);
    EXPECT_EQ(agent->transform()->position(), Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(agent->speed, 0);
    driverObject->transform()->set_position({0, 0, -9});
    Step();
    EXPECT_FLOAT_EQ(agent->speed, 6);
}

TEST_F(AITest, StartFindsThePathPreparesBodiesAndStoppingSwitchesTheMarker) {
    GameObject* group = Make("Group");
    AI* ai = Driver({0, 0, 0}, {0, 0, 0});
    driverObject->transform()->SetParent(group->transform());
    GameObject* other = Make("Other", group);
    // No target is set on the driver. The route shares a parent with it and with an untagged
    // object made earlier, so taking just the first neighbour would give the wrong one.
    Transform* route = Holder({{1, 0, 1}});
    route->SetParent(group->transform());
    GameObject* com = Make("CenterOfMass", driverObject);
    com->transform()->set_localPosition({0, -0.5f, 0.25f});
    driverObject->AddComponent<engine::RigidBody>();
    ai->centerOfMass = com->transform();
    Go();
    Step();
    EXPECT_EQ(ai->target.get(), route);
    EXPECT_EQ(driverObject->GetComponent<engine::RigidBody>()->centerOfMass, Vec3(0, -0.5f, 0.25f));
    EXPECT_NE(agent->GetComponent<engine::RigidBody>(), nullptr);
    EXPECT_NE(ai->target.get(), other->transform());

    EXPECT_FALSE(ai->isStopped());
    ai->set_isStopped(true);
    // Stopping a driver switches off the marker's whole object, not just its movement.
    EXPECT_FALSE(agent->gameObject()->activeSelf());
    ai->set_isStopped(false);
    EXPECT_TRUE(agent->gameObject()->activeSelf());
}

TEST_F(AITest, DeactivationParksAMarkerThatIsOnTheMesh) {
    Ground();
    AI* ai = Driver({5, 0, 5}, {0, 0, 0});
    ai->target = Make("Goal")->transform();
    ai->target->set_position({-20, 0, -20});
    Go();
    Step(10);
    // The marker was on its way to the goal at {-20, 0, -20}. Switching the driver off sends it to
    // the body's place instead, so it does not walk on alone.
    driverObject->SetActive(false);
    Step();
    EXPECT_NEAR(Vec3::Distance(agent->destination(), {5, 0, 5}), 0, 0.3f);
}

TEST_F(AITest, OnSpawnTakesThePointsHolderAndIndexBeforeStart) {
    Transform* holder = Holder({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, true);
    Transform* other = Holder({{0, 0, 50}});
    AI* ai = Driver({0, 0, -50}, {0, 0, -50});
    ai->target = other;
    ai->isPath = true;
    SpawnData data;
    data.spawnpoint = holder->GetChild(2);
    // The spawn point's parent replaces the target set above, and its place among the children
    // becomes the index. This happens while the driver is still inactive, and its start must then
    // keep both and move on from 2.
    ai->OnSpawn(data);
    EXPECT_EQ(ai->target.get(), holder);
    EXPECT_EQ(ai->currentPathIndex(), 2);
    Go();
    Step();
    // Point 2 has no links: child order goes on to 3.
    EXPECT_EQ(ai->target.get(), holder);
    EXPECT_EQ(ai->currentPathIndex(), 3);
}

TEST_F(AITest, SpawnPointWithoutPathPointIsAnError) {
    Transform* holder = Holder({{0, 0, 0}, {10, 0, 0}});
    AI* ai = Driver({0, 0, 0}, {0, 0, 0});
    // The error has to be announced before the call that logs it. The holder is taken over all the
    // same, and only the index stays at 0.
    ExpectError("AI 'Driver': spawn point 'Point1' has no PathPoint");
    SpawnData data;
    data.spawnpoint = holder->GetChild(1);
    ai->OnSpawn(data);
    EXPECT_EQ(ai->target.get(), holder);
    EXPECT_EQ(ai->currentPathIndex(), 0);
}

// A car on a real navigation mesh, led by its marker round a loop of four points.
TEST_F(AITest, VehicleDrivesRoundALoopOfFourPoints) {
    Ground();
    const std::vector<Vec3> corners = {{15, 0, 15}, {-15, 0, 15}, {-15, 0, -15}, {15, 0, -15}};
    Transform* holder = Holder(corners);

    GameObject* car = MakeInactive("Car");
    car->transform()->set_position({15, 0.8f, 5});
    auto* body = car->AddComponent<engine::RigidBody>();
    body->mass = 1200;
    // Air and rolling resistance, so the car settles at a speed for a given drive.
    body->drag = 0.5f;
    car->AddComponent<engine::BoxCollider>()->size = {1.8f, 0.5f, 4};
    auto* vehicle = car->AddComponent<Vehicle>();
    vehicle->maxSpeed = 900;
    vehicle->maxSteerAngle = 35;
    const Vec3 places[4] = {{-0.9f, 0, 1.4f}, {0.9f, 0, 1.4f}, {-0.9f, 0, -1.4f}, {0.9f, 0, -1.4f}};
    for (int i = 0; i < 4; ++i) {
        GameObject* w = Make("Wheel" + std::to_string(i), car);
        w->transform()->set_localPosition(places[i]);
        auto* wc = w->AddComponent<engine::WheelCollider>();
        wc->radius = 0.4f;
        Vehicle::Wheel wheel;
        // Wheels 0 and 1 are the front pair and steer; even numbers are on the left. All four
        // drive.
        wheel.isSteering = i < 2;
        wheel.isMotor = true;
        wheel.wheelType = i % 2 == 0 ? Vehicle::WheelType::Left : Vehicle::WheelType::Right;
        wheel.collider = wc;
        vehicle->wheels.push_back(wheel);
    }
    GameObject* com = Make("CenterOfMass", car);
    com->transform()->set_localPosition({0, -0.3f, 0});

    GameObject* marker = Make("Marker");
    marker->transform()->set_position({15, 0, 8});
    agent = marker->AddComponent<NavAgent>();
    agent->speed = 4;
    AI* ai = car->AddComponent<AI>();
    ai->agent = agent;
    ai->body = car->transform();
    ai->target = holder;
    ai->isPath = true;
    ai->triggerDistance = 5;
    ai->maxSpeed = 600;
    // With this ratio the drive reaches its cap of 600 at a lead of about 5.5, as 20 * 5.5 * 5.5 =
    // 605. A lead of 4 gives 320, so the car eases off as it closes on the marker.
    ai->speedRatio = 20;
    ai->maxAgentDistance = 10;
    ai->agentCanBeTeleported = true;
    ai->centerOfMass = com->transform();
    // The driver's two signals are the car's only controls here. They are connected while the car
    // is inactive, so no frame runs without them.
    ai->speed.AddListener(vehicle, &Vehicle::set_speed);
    ai->direction.AddListener(vehicle, &Vehicle::SteerLookAt);
    ai->onPathEnded.AddListener([this] { ++ended; });
    vehicle->Go();
    car->SetActive(true);

    std::vector<int> visited;
    // About 22 s at these settings; 45 s is the limit.
    for (float t = 0; t < 45 && ended < 1; t += kFrame) {
        Step();
        // Only changes of index are recorded. The check follows the step, so the wrap to 0 that
        // ends the loop is still written down.
        if (visited.empty() || visited.back() != ai->currentPathIndex()) visited.push_back(ai->currentPathIndex());
    }
    EXPECT_EQ(ended, 1);
    // The first aim is the point after child 0, then round in order.
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 0}));
    // The car must finish within about 37 degrees of upright, so a lap that ends with it rolled
    // over does not pass.
    EXPECT_GT(car->transform()->up().y, 0.8f);
}

}  // namespace
