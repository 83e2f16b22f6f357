/*
 * Checks that mesh colliders take their shape from the right mesh, whether it comes from the
 * object's renderer, a description or a mesh file. Shapes are measured from outside, by resting
 * balls on the slabs or by casting a ray down and reading the height it meets. Every change to a
 * collider is followed by a step before the next ray. The slabs stand 5 apart along x, so each
 * probe meets one slab.
 */
#include "tests/engine/runtime/runtime_fixture.h"
#include "engine/data/json.h"

#include "engine/core/engine.h"
#include "engine/core/instantiate.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_value.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace runtime_testing {
namespace {

using engine::Json;
using engine::LogLevel;
using engine::Vec3;

class RuntimeMeshColliderTest : public RuntimeFixture {
protected:
    std::vector<engine::GameObject*> LoadSlabs() { return engine::SceneFile::Load(Fixtures() / "Scenes/MeshColliders.json"); }

    // The position is the ball's centre, so at rest on a flat top the centre sits kRadius above
    // the surface.
    engine::RigidBody* Ball(Vec3 position) {
        engine::GameObject* o = Make("Ball");
        o->transform()->set_position(position);
        o->AddComponent<engine::SphereCollider>()->radius = kRadius;
        return o->AddComponent<engine::RigidBody>();
    }

    // The first surface a ray straight down at (x, 0.3) meets.
    static std::optional<float> TopAt(float x) {
        // The ray starts at y 20 and reaches down to y -80. A miss gives nullopt, which callers
        // turn into -1 so that it fails the height comparison instead of passing for a surface at
        // 0.
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast({x, 20, 0.3f}, Vec3::down(), hit, 100)) return std::nullopt;
        return hit.point.y;
    }

    static constexpr float kRadius = 0.25f;
};

TEST_F(RuntimeMeshColliderTest, HullsFromDataHoldABallOnTheBoxTop) {
    const auto roots = LoadSlabs();
    struct Case {
        const char* slab;
        float x;
        float top;
    };
    // Box meshes 2 x 1 x 2: from the object's renderer, from a description, scaled by the
    // object, from a mesh file.
    const Case cases[] = {{"Drawn Slab", 0, 0.5f}, {"Given Slab", 5, 0.5f}, {"Tall Slab", 10, 1.5f}, {"Filed Slab", 15, 0.5f}};
    std::vector<engine::RigidBody*> balls;
    for (const Case& c : cases) {
        ASSERT_NE(Root(roots, c.slab), nullptr);
        // The centre starts 2 above the top, so the ball falls 1.75 before it touches. It lands
        // off the middle of the slab, where a surface that is not flat would send it sideways.
        balls.push_back(Ball({c.x + 0.2f, c.top + 2, 0.1f}));
    }
    StepSeconds(1.5f);
    for (size_t i = 0; i < balls.size(); ++i) {
        SCOPED_TRACE(cases[i].slab);
        // For a top at 0.5 the centre must settle at 0.5 + 0.25 = 0.75, and for the tall slab at
        // 1.75.
        EXPECT_NEAR(balls[i]->transform()->position().y, cases[i].top + kRadius, 0.02f);
        EXPECT_NEAR(balls[i]->transform()->position().x, cases[i].x + 0.2f, 0.02f);
        EXPECT_LT(balls[i]->velocity().magnitude(), 0.1f);
    }

    // A description names one mesh, whether a renderer or a collider reads it.
    const auto* drawn = Root(roots, "Drawn Slab")->GetComponent<engine::MeshRenderer>();
    const auto* given = Root(roots, "Given Slab")->GetComponent<engine::MeshCollider>();
    // These compare pointers, not shapes: an equal but separate mesh would fail.
    EXPECT_EQ(given->sharedMesh, drawn->mesh);
    EXPECT_EQ(Root(roots, "Filed Slab")->GetComponent<engine::MeshCollider>()->sharedMesh,
              engine::Assets::Load<engine::Mesh>("meshes/Slab"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(RuntimeMeshColliderTest, SavedAsWrittenAndBrokenMeshesNameTheField) {
    const auto roots = LoadSlabs();
    std::ifstream in(Fixtures() / "Scenes/MeshColliders.json");
    const Json file = Json::parse(in);
    const Json saved = engine::SceneFile::Save(roots);
    // A fatal check, because the loop below uses the file's count to index the saved array.
    ASSERT_EQ(saved["objects"].size(), file["objects"].size());
    for (size_t i = 0; i < file["objects"].size(); ++i)
        EXPECT_EQ(saved["objects"][i], file["objects"][i]) << saved["objects"][i].dump();

    const Json broken = Json::parse(
        R"({"objects": [{"name": "Thing", "components": [{"type": "MeshCollider", "sharedMesh": {"shape": "teapot"}}]}]})");
    try {
        engine::SceneFile::Build(broken, "broken.json");
        // FAIL returns from the test and throws nothing, so the handler below does not see it.
        FAIL() << "no error";
    } catch (const engine::Error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("broken.json"), std::string::npos) << what;
        EXPECT_NE(what.find("MeshCollider.sharedMesh"), std::string::npos) << what;
        EXPECT_NE(what.find("unknown shape 'teapot'"), std::string::npos) << what;
    }
}

// The take-and-put copies: a copy is stripped of its collider and given a new one in code,
// which finds the copy's own mesh; a mesh given at run time replaces it.
TEST_F(RuntimeMeshColliderTest, CopiesAndCodeGetTheirHullsFromTheirOwnMesh) {
    const auto roots = LoadSlabs();
    engine::GameObject* drawn = Root(roots, "Drawn Slab");
    ASSERT_NE(drawn, nullptr);
    // The copy stands at x 20, clear of the last slab at x 15, whose half width of 1 ends at 16. A
    // ray at x 20 can therefore meet only the copy.
    engine::GameObject* copy = engine::Instantiate(*drawn, Vec3(20, 0, 0), engine::Quat::identity());
    Step();
    EXPECT_NEAR(TopAt(20).value_or(-1), 0.5f, 0.005f);

    engine::DestroyImmediate(copy->GetComponent<engine::MeshCollider>());
    Step();
    // With the only collider there gone, the ray must meet nothing, which proves that the next hit
    // comes from the newly added one.
    EXPECT_FALSE(TopAt(20).has_value());

    auto* added = copy->AddComponent<engine::MeshCollider>();
    Step();
    EXPECT_NEAR(TopAt(20).value_or(-1), 0.5f, 0.005f);

    // A box 3 high around its centre has its top at 1.5, well apart from the old 0.5, so a hull
    // left over from the earlier mesh would show.
    added->sharedMesh = engine::MeshFromDescription(Json::parse(R"({"shape": "box", "size": [2, 3, 2]})"), "test");
    Step();
    EXPECT_NEAR(TopAt(20).value_or(-1), 1.5f, 0.005f);
    // The original keeps its own.
    EXPECT_NEAR(TopAt(0).value_or(-1), 0.5f, 0.005f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace runtime_testing
