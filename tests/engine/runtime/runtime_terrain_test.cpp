#include "tests/engine/runtime/runtime_fixture.h"

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace runtime_testing {
namespace {

using engine::LogLevel;
using engine::Vec3;

class RuntimeTerrainTest : public RuntimeFixture {
protected:
    void SetUp() override {
        roots = engine::SceneFile::Load(Fixtures() / "Scenes/Terrain.json");
        ground = Root(roots, "Ground");
        ASSERT_NE(ground, nullptr);
        mesh = ground->GetComponent<engine::MeshRenderer>()->mesh;
        ASSERT_NE(mesh, nullptr);
        Step();
    }

    // The drawn surface's height at (x, z), read off the triangle of the mesh's grid that holds
    // the point (each cell is cut from its first corner to the one across).
    [[nodiscard]] float DrawnHeight(float x, float z) const {
        const engine::MeshData& d = mesh->data();
        const int columns = static_cast<int>(std::lround(std::sqrt(static_cast<double>(d.positions.size()))));
        const float x0 = d.positions.front().x, z0 = d.positions.front().z;
        const float step = d.positions[1].x - x0;
        const float fx = (x - x0) / step, fz = (z - z0) / step;
        const int ix = std::clamp(static_cast<int>(std::floor(fx)), 0, columns - 2);
        const int iz = std::clamp(static_cast<int>(std::floor(fz)), 0, columns - 2);
        const float u = fx - ix, v = fz - iz;
        auto at = [&](int cx, int cz) { return d.positions[static_cast<size_t>(cz * columns + cx)].y; };
        const float h00 = at(ix, iz), h10 = at(ix + 1, iz), h01 = at(ix, iz + 1), h11 = at(ix + 1, iz + 1);
        // Above the diagonal the triangle (00, 01, 11), below it (00, 11, 10).
        if (v >= u) return h00 + (h11 - h01) * u + (h01 - h00) * v;
        return h00 + (h10 - h00) * u + (h11 - h10) * v;
    }

    static std::optional<float> GroundAt(float x, float z) {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast({x, 100, z}, Vec3::down(), hit, 200)) return std::nullopt;
        return hit.point.y;
    }

    std::vector<engine::GameObject*> roots;
    engine::GameObject* ground = nullptr;
    std::shared_ptr<engine::Mesh> mesh;
};

// The one height field from data is the surface everything meets: what is drawn, what a ray
// (the placing, the props dropping onto the ground) hits, where a ball comes to rest and where
// the navigation mesh lets an agent walk. A hull around it would fill every valley.
TEST_F(RuntimeTerrainTest, DrawingPhysicsAndNavigationShareOneSurface) {
    const engine::Aabb& box = mesh->bounds();
    ASSERT_GT(box.max.y - box.min.y, 4.0f) << "the fixture's relief is too flat to tell surfaces apart";

    float deepest = 1e9f;
    Vec3 valley;
    engine::NavMesh* nav = engine::NavSystem::Current()->mesh();
    ASSERT_NE(nav, nullptr);
    int walkedOn = 0;
    for (float x = -70; x <= 70; x += 6.5f) {
        for (float z = -70; z <= 70; z += 7.25f) {
            SCOPED_TRACE(testing::Message() << "at " << x << ", " << z);
            const float drawn = DrawnHeight(x, z);
            const std::optional<float> hit = GroundAt(x, z);
            ASSERT_TRUE(hit.has_value());
            EXPECT_NEAR(*hit, drawn, 0.01f);
            Vec3 onMesh;
            if (nav->Nearest({x, drawn + 1, z}, onMesh) && std::fabs(onMesh.x - x) < 0.01f && std::fabs(onMesh.z - z) < 0.01f) {
                EXPECT_NEAR(onMesh.y, drawn, 0.6f);
                ++walkedOn;
            }
            // The lowest spot of the rolling ground, away from the fixture's flat (x < -17).
            if (x > -5 && std::fabs(x) < 55 && std::fabs(z) < 55 && drawn < deepest) {
                deepest = drawn;
                valley = {x, drawn, z};
            }
        }
    }
    // Most of the gentle ground is walkable; only its steepest faces are left out.
    EXPECT_GT(walkedOn, 250);

    // Level ground where the data keeps it level, exactly: in the cells wholly inside the flat
    // (the cells across its edge lean to the first heights beyond it).
    for (Vec3 p : {Vec3(-45, 0, 0), Vec3(-67, 0, 27), Vec3(-23, 0, -27)}) {
        EXPECT_EQ(DrawnHeight(p.x, p.z), 0.0f);
        EXPECT_NEAR(GroundAt(p.x, p.z).value_or(99), 0.0f, 1e-4f);
    }

    // A ball dropped into the lowest sampled spot lands on the surface and rolls on it, never
    // through it nor on a lid over the hollow (the whole field's hull tops its highest hill).
    ASSERT_LT(deepest, box.max.y - 3) << "no hollow sampled to drop into";
    engine::GameObject* ball = Make("Ball");
    ball->transform()->set_position(valley + Vec3(0, 3, 0));
    ball->AddComponent<engine::SphereCollider>()->radius = 0.3f;
    ball->AddComponent<engine::RigidBody>();
    for (int i = 0; i < 120; ++i) {
        Step();
        const Vec3 at = ball->transform()->position();
        ASSERT_GT(at.y - 0.3f - DrawnHeight(at.x, at.z), -0.15f) << "sank through at step " << i;
    }
    const Vec3 rest = ball->transform()->position();
    EXPECT_LT(rest.y - 0.3f - DrawnHeight(rest.x, rest.z), 0.1f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// A body cannot carry a surface of loose triangles: it keeps a hull and says why, once.
TEST_F(RuntimeTerrainTest, ATriangleSurfaceOnABodyFallsBackToItsHull) {
    engine::GameObject* crate = Make("Crate");
    crate->transform()->set_position({-45, 5, 0});
    crate->AddComponent<engine::MeshRenderer>()->mesh = engine::Mesh::Box({1, 1, 1});
    crate->AddComponent<engine::MeshCollider>()->convex = false;
    crate->AddComponent<engine::RigidBody>();
    testing_support::ExpectWarning("not convex, but only a static, solid collider can be one");
    StepSeconds(3);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.05f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace runtime_testing
