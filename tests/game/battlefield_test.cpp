#include "tests/game/game_fixture.h"

#include "game/Scripts/Enemy/enemy.h"
#include "game/Scripts/Vehicle/ai.h"
#include "game/Scripts/Vehicle/path_point.h"
#include "game/Scripts/Vehicle/vehicle.h"

#include "engine/core/engine.h"
#include "engine/data/scene_file.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_types.h"
#include "engine/platform/content_path.h"
#include "engine/runtime/runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vec3;

float Flat(Vec3 a, Vec3 b) { return Vec3(a.x - b.x, 0, a.z - b.z).magnitude(); }

// The shipped battlefield, loaded as the game loads it, with its navigation mesh built at the
// first frame.
class BattlefieldTest : public game_testing::GameFixture {
protected:
    BattlefieldTest() {
        UseContent({});
        modules = engine::Runtime::Install(*engine, {});
        const std::filesystem::path file = engine::ContentPath::DefaultRoots().front() / "Scenes/Battlefield.json";
        roots = engine::SceneFile::Load(file);
        Step();
    }

    // The enemy vehicles that patrol: every active driver on an enemy.
    static std::vector<AI*> Drivers() {
        std::vector<AI*> out;
        for (AI* ai : engine::FindObjectsOfType<AI>())
            if (ai->isActiveAndEnabled() && ai->GetComponent<Enemy>()) out.push_back(ai);
        return out;
    }
    // How far the point is from the nearest point of the driver's path.
    static float FromPath(const AI& ai, Vec3 p) {
        float best = std::numeric_limits<float>::max();
        for (Transform* point : ai.target->children()) best = std::min(best, Flat(point->position(), p));
        return best;
    }

    engine::RuntimeModules modules;
    std::vector<GameObject*> roots;
};

TEST_F(BattlefieldTest, EveryPatrolPointIsOnTheNavigationMesh) {
    const engine::NavMesh* mesh = modules.nav->mesh();
    ASSERT_NE(mesh, nullptr);
    const std::vector<PathPoint*> points = engine::FindObjectsOfType<PathPoint>();
    ASSERT_FALSE(points.empty());
    for (const PathPoint* p : points) {
        const std::string where = p->transform()->parent()->name() + "/" + p->name();
        const Vec3 at = p->transform()->position();
        EXPECT_TRUE(mesh->IsOnMesh(at)) << where;
        Vec3 nearest;
        ASSERT_TRUE(mesh->Nearest(at, nearest)) << where;
        EXPECT_LT(Flat(nearest, at), 0.5f) << where;
        // Every link leads to a point of the same holder.
        for (const auto& links : {p->forward, p->backward})
            for (const engine::Ref<PathPoint>& link : links) {
                ASSERT_TRUE(link) << where;
                EXPECT_EQ(link->transform()->parent(), p->transform()->parent()) << where;
            }
    }
}

// The tanks and carriers leave their places along their patrols and stay on them, upright.
TEST_F(BattlefieldTest, VehiclesDriveTheirPatrols) {
    const std::vector<AI*> drivers = Drivers();
    ASSERT_GE(drivers.size(), 5u);
    std::vector<Vec3> starts;
    for (AI* ai : drivers) {
        ASSERT_TRUE(ai->target) << ai->name();
        EXPECT_TRUE(ai->agent->isOnNavMesh()) << ai->name();
        starts.push_back(ai->transform()->position());
    }
    std::vector<float> farthest(drivers.size(), 0), offPath(drivers.size(), 0);
    for (float t = 0; t < 25; t += kFrame) {
        Step();
        for (size_t i = 0; i < drivers.size(); ++i) {
            const Vec3 p = drivers[i]->transform()->position();
            farthest[i] = std::max(farthest[i], Flat(p, starts[i]));
            offPath[i] = std::max(offPath[i], FromPath(*drivers[i], p));
        }
    }
    for (size_t i = 0; i < drivers.size(); ++i) {
        const std::string name = drivers[i]->name();
        EXPECT_GT(farthest[i], 6.0f) << name;
        // The middle of the largest loop (18 x 14 m) is 11.4 m from its nearest corner.
        EXPECT_LT(offPath[i], 14.0f) << name;
        EXPECT_GT(drivers[i]->transform()->up().y, 0.9f) << name;
    }
}

// A destroyed vehicle brakes and its driver lets go of the marker: the wreck stays where it died.
TEST_F(BattlefieldTest, WreckStops) {
    StepSeconds(6);
    GameObject* tank = GameObject::Find("Tank 1");
    ASSERT_NE(tank, nullptr);
    auto* vehicle = tank->GetComponent<Vehicle>();
    auto* ai = tank->GetComponent<AI>();
    ASSERT_TRUE(vehicle && ai);
    tank->GetComponent<Enemy>()->OnBombDetonate(nullptr, engine::ContactPoint{});
    EXPECT_TRUE(vehicle->isBreake);
    EXPECT_FALSE(vehicle->isGo);
    EXPECT_FALSE(ai->agent->gameObject()->activeSelf());
    StepSeconds(3);
    const Vec3 settled = tank->transform()->position();
    StepSeconds(5);
    EXPECT_LT(Flat(tank->transform()->position(), settled), 0.3f);
}

}  // namespace
