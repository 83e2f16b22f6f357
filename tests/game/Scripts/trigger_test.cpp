/*
 * Tests a trigger volume that reports objects entering and leaving it, filtered by tag. Kinematic
 * visitors are moved in and out by setting their positions, physics is stepped after each move,
 * and the listeners record what arrived.
 */
#include "tests/game/game_fixture.h"

#include "game/Scripts/trigger.h"

#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class TriggerTest : public game_testing::GameFixture {
protected:
    // The physics world below is set up by a member initializer, which runs before this body, so
    // it exists by the time the collider is added.
    TriggerTest() {
        engine::GameObject* volume = Make("Volume");
        auto* sphere = volume->AddComponent<engine::SphereCollider>();
        sphere->radius = 5;
        sphere->isTrigger = true;
        trigger = volume->AddComponent<Trigger>();
        trigger->onTriggerEnter.AddListener([this](engine::Transform* t) { heard.push_back("enter " + t->gameObject()->name); });
        trigger->onTriggerExit.AddListener([this](engine::Transform* t) { heard.push_back("exit " + t->gameObject()->name); });
    }

    // A small floating body far outside the volume.
    engine::GameObject* Visitor(const std::string& name, const std::string& tag) {
        engine::GameObject* o = Make(name);
        o->tag = tag;
        // The volume has radius 5 about the origin, so 100 is far outside and the 1 used by the
        // test is inside.
        o->transform()->set_position({100, 0, 0});
        auto* body = o->AddComponent<engine::RigidBody>();
        body->isKinematic = true;
        body->useGravity = false;
        o->AddComponent<engine::BoxCollider>();
        return o;
    }

    // Declared after the engine (in the base), so it goes first.
    engine::PhysicsWorld* world = engine::PhysicsWorld::Install(*engine, engine::PhysicsWorld::Settings{});
    Trigger* trigger = nullptr;
    std::vector<std::string> heard;
};

TEST_F(TriggerTest, PassesOnTheObjectsOfItsTagEnteringAndLeaving) {
    struct Case {
        std::string targetTag;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"Player", {"enter player", "exit player"}},
        {"Rocket", {"enter rocket", "exit rocket"}},
        // "Untagged" is the catch-all: tagged and untagged objects alike.
        {"Untagged", {"enter player", "enter rocket", "enter stone", "exit player", "exit rocket", "exit stone"}},
    };
    engine::GameObject* player = Visitor("player", "Player");
    engine::GameObject* rocket = Visitor("rocket", "Rocket");
    engine::GameObject* stone = Visitor("stone", "Untagged");
    // Lets physics take in the new bodies at their outside positions before the first move.
    Step(2);
    for (const Case& c : cases) {
        heard.clear();
        // Changed only while all visitors are outside, so an enter and its exit are judged by the
        // same tag.
        trigger->targetTag = c.targetTag;
        for (engine::GameObject* o : {player, rocket, stone}) o->transform()->set_position({1, 0, 0});
        Step(2);
        for (engine::GameObject* o : {player, rocket, stone}) o->transform()->set_position({100, 0, 0});
        Step(2);
        // The three visitors move in the same step, so the test does not depend on the order of
        // their reports. The expected lists are alphabetical for this reason, and the order of
        // enter and exit is not checked.
        std::sort(heard.begin(), heard.end());
        EXPECT_EQ(heard, c.heard) << "targetTag " << c.targetTag;
    }
}

}  // namespace
