#include "tests/game/game_fixture.h"
#include "engine/data/json.h"

#include "game/Scripts/look_at.h"

#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/data/scene_file.h"
#include "engine/math/quat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::Quat;
using engine::Vec3;

TEST(LookAtAngle, IsTheFullSignedAngleAboutUp) {
    struct Case {
        Vec3 toTarget;
        float degrees;
    };
    const Vec3 forward = Vec3::forward();
    const Vec3 up = Vec3::up();
    for (const Case& c : {
             Case{{0, 0, 10}, 0},
             Case{{10, 0, 0}, 90},
             Case{{-10, 0, 0}, -90},
             Case{{1, 0, 1}, 45},
             Case{{-1, 0, -1}, -135},
             // Straight behind and straight above have no turn about up: they count as positive.
             Case{{0, 0, -3}, 180},
             Case{{0, 7, 0}, 90},
             // Not flattened: a target ahead but raised 45 degrees reads as a 45 degree turn.
             Case{{0, 5, 5}, 45},
             Case{{0, 0, 0}, 0},
         }) {
        EXPECT_NEAR(LookAt::SignedAngle(forward, c.toTarget, up), c.degrees, 1e-3f)
            << "toward (" << c.toTarget.x << ", " << c.toTarget.y << ", " << c.toTarget.z << ")";
    }
}

// A hull at the origin facing +z with its turret as a child, and a target; the turret's fields
// come from scene data, as in the game.
class LookAtTest : public game_testing::GameFixture {
protected:
    void Build(float speed, float hullYaw = 0) {
        const auto scene = engine::Json{{"objects", engine::Json::array({
            {{"name", "Hull"}, {"transform", {{"rotation", {0, hullYaw, 0}}}},
             {"children", engine::Json::array({
                 {{"name", "Turret"}, {"components", engine::Json::array({
                     {{"type", "LookAt"}, {"target", "/Target"}, {"parent", "/Hull"}, {"speed", speed}}})}}})}},
            {{"name", "Target"}, {"transform", {{"position", {0, 0, 20}}}}},
        })}};
        auto roots = engine::SceneFile::Build(scene, "turret");
        hull = roots[0]->transform();
        target = roots[1]->transform();
        turret = hull->GetChild(0)->gameObject()->GetComponent<LookAt>();
    }

    // The turret's turn away from the hull's forward axis, in degrees (positive to the right).
    [[nodiscard]] float Yaw() const {
        return LookAt::SignedAngle(hull->forward(), turret->transform()->forward(), hull->up());
    }

    engine::Transform* hull = nullptr;
    engine::Transform* target = nullptr;
    LookAt* turret = nullptr;
};

TEST_F(LookAtTest, EasesTowardTheTargetAtItsSpeed) {
    struct Case {
        float speed;
        int frames;
        float minYaw, maxYaw;
    };
    for (const Case& c : {
             // A sixth of the way in the blend's weight: a little less than a sixth of 90 degrees.
             Case{10, 1, 13, 15.5f},
             Case{10, 60, 89.9f, 90.01f},
             // A weight of one frame time x 60 is 1: there at once.
             Case{60, 1, 89.99f, 90.01f},
         }) {
        Build(c.speed);
        target->set_position({20, 0, 0});
        Step(c.frames);
        EXPECT_GE(Yaw(), c.minYaw) << "speed " << c.speed << ", " << c.frames << " frames";
        EXPECT_LE(Yaw(), c.maxYaw) << "speed " << c.speed << ", " << c.frames << " frames";
        engine->ClearScene();
    }
}

TEST_F(LookAtTest, TurnsAboutTheHullsUpAxisInTheHullsFrame) {
    // A hull turned 30 degrees right and a target 90 degrees to the right of the hull.
    Build(60, 30);
    target->set_position(Quat::Euler(0, 120, 0) * Vec3{0, 0, 20});
    Step();
    EXPECT_NEAR(Yaw(), 90, 0.01f);
    EXPECT_NEAR(Vec3::Angle(turret->transform()->forward(), target->position()), 0, 0.05f);

    // Straight ahead of the hull and level with it: back to rest.
    target->set_position(hull->forward() * 20);
    Step();
    EXPECT_NEAR(Yaw(), 0, 0.01f);
    EXPECT_NEAR(turret->transform()->localRotation().w, 1, 1e-5f);
}

TEST_F(LookAtTest, HoldsItsRotationWithoutAUsableTarget) {
    Build(60);
    target->set_position({-20, 0, 0});
    Step();
    ASSERT_NEAR(Yaw(), -90, 0.01f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Vec3 targetPosition;
        bool clearTarget;
        float timeScale;
    };
    for (const Case& c : {
             Case{"no target", {20, 0, 0}, true, 1},
             Case{"target on the hull's pivot", {0, 0, 0}, false, 1},
             Case{"target at a broken position", {nan, 0, 0}, false, 1},
             Case{"stopped time", {20, 0, 0}, false, 0},
         }) {
        turret->target = c.clearTarget ? nullptr : target;
        target->set_position(c.targetPosition);
        engine->set_timeScale(c.timeScale);
        Step(3);
        EXPECT_NEAR(Yaw(), -90, 0.01f) << c.what;
    }
}

TEST_F(LookAtTest, WithoutAHullItSaysSoOnceAndStaysPut) {
    ExpectError("LookAt on 'Turret' has no parent to turn against");
    const auto scene = engine::Json{{"objects", engine::Json::array({
        {{"name", "Target"}, {"transform", {{"position", {20, 0, 0}}}}},
        {{"name", "Turret"}, {"components", engine::Json::array({{{"type", "LookAt"}, {"target", "/Target"}}})}},
    })}};
    auto roots = engine::SceneFile::Build(scene, "turret");
    Step(5);
    EXPECT_NEAR(roots[1]->transform()->rotation().w, 1, 1e-6f);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
}

}  // namespace
