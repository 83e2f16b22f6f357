#pragma once

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "tests/support/engine_fixture.h"

#include <memory>
#include <string>

namespace testing_support {

// One engine with navigation: a 40 x 40 ground whose top is at y = 0, and a scene surface that
// builds the mesh from it at the first frame.
class NavFixture : public EngineFixture {
protected:
    engine::NavSystem* nav = engine::NavSystem::Install(*engine);

    engine::BoxCollider* Block(const std::string& name, engine::Vec3 center, engine::Vec3 size, int layer = 0) {
        engine::GameObject* o = Make(name);
        o->set_layer(layer);
        o->transform()->set_position(center);
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->size = size;
        return box;
    }
    void Ground() { Block("Ground", {0, -0.5f, 0}, {40, 1, 40}); }
    // A wall across the middle, x in [-10, 10], too thin to walk on.
    void Wall(int layer = 0) { Block("Wall", {0, 3, 0}, {20, 6, 1}, layer); }
    engine::NavMeshSurface* Surface() {
        auto* s = Make("Navigation")->AddComponent<engine::NavMeshSurface>();
        s->agentRadius = 0.5f;
        s->cellSize = 0.2f;
        return s;
    }
    engine::NavAgent* Agent(const std::string& name, engine::Vec3 at) {
        engine::GameObject* o = Make(name);
        o->transform()->set_position(at);
        return o->AddComponent<engine::NavAgent>();
    }
    engine::NavMesh& Mesh() {
        engine::NavMesh* m = nav->mesh();
        EXPECT_NE(m, nullptr);
        return *m;
    }
};

}  // namespace testing_support
