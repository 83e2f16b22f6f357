#pragma once

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "tests/support/engine_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// Hears every contact and trigger event of its object.
class PhysicsRecorder : public engine::Component {
public:
    struct Event {
        std::string kind;   // "contact", "enter", "exit"
        std::string other;  // the other collider's object
        engine::Collision collision;
    };
    // Shared, so a test can still read what a recorder heard after its object is destroyed.
    std::shared_ptr<std::vector<Event>> log = std::make_shared<std::vector<Event>>();
    std::vector<Event>& events = *log;

    void OnContactEnter(const engine::Collision& c) override { events.push_back({"contact", c.collider->name(), c}); }
    void OnTriggerEnter(engine::Collider& other) override { events.push_back({"enter", other.name(), {}}); }
    void OnTriggerExit(engine::Collider& other) override { events.push_back({"exit", other.name(), {}}); }

    [[nodiscard]] int Count(const std::string& kind, const std::string& other = "") const {
        int n = 0;
        for (const Event& e : events) n += e.kind == kind && (other.empty() || e.other == other);
        return n;
    }
};

// One engine with a physics world on default settings, stepped one fixed step per frame.
class PhysicsFixture : public EngineFixture {
protected:
    static constexpr float kStep = 0.02f;

    // Declared after the engine (in the base), so it goes first.
    engine::PhysicsWorld* world = engine::PhysicsWorld::Install(*engine, engine::PhysicsWorld::Settings{});

    void Steps(int n) { Step(n, kStep); }
    void Seconds(float s) { Steps(static_cast<int>(s / kStep + 0.5f)); }

    // A static box whose top face is at y = 0.
    engine::BoxCollider* Ground(const std::string& name = "Ground", engine::Vec3 size = {40, 1, 40}) {
        engine::GameObject* o = Make(name);
        o->transform()->set_position({0, -size.y * 0.5f, 0});
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->size = size;
        return box;
    }

    engine::RigidBody* Box(const std::string& name, engine::Vec3 position, engine::Vec3 size = engine::Vec3::one(), float mass = 1) {
        engine::GameObject* o = Make(name);
        o->transform()->set_position(position);
        auto* body = o->AddComponent<engine::RigidBody>();
        body->mass = mass;
        o->AddComponent<engine::BoxCollider>()->size = size;
        return body;
    }

    engine::BoxCollider* Trigger(const std::string& name, engine::Vec3 position, engine::Vec3 size) {
        engine::GameObject* o = Make(name);
        o->transform()->set_position(position);
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        return box;
    }
};

}  // namespace testing_support
