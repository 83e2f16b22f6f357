#include "tests/game/game_fixture.h"

#include "game/Scripts/Player/camera_controller.h"

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/data/scene_file.h"
#include "engine/math/quat.h"
#include "engine/render/camera.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/button.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

// True when both rotations turn forward and up the same way, within a hundredth of a degree.
::testing::AssertionResult SameRotation(Quat a, Quat b) {
    if (Quat::Angle(a, b) < 0.01f) return ::testing::AssertionSuccess();
    const Vec3 ea = a.eulerAngles();
    const Vec3 eb = b.eulerAngles();
    return ::testing::AssertionFailure() << "(" << ea.x << ", " << ea.y << ", " << ea.z << ") vs (" << eb.x << ", " << eb.y
                                         << ", " << eb.z << ")";
}

class CameraControllerTest : public game_testing::GameFixture {
protected:
    CameraControllerTest() {
        head = Make("Head");
        eye = Make("Eye", head);
        eye->AddComponent<engine::Camera>();
        controller = head->AddComponent<CameraController>();
    }

    // Runs frames of dt until no routine runs any more; the frames it took, or -1 past limit.
    int FramesUntilSettled(float dt, int limit = 2000) {
        for (int frame = 1; frame <= limit; ++frame) {
            Step(1, dt);
            if (engine->routineCount() == 0) return frame;
        }
        return -1;
    }

    // The camera's world rotation a view of (pitch, yaw) under the head's rotation must give.
    Quat Expected(float pitch, float yaw) const {
        return Quat::AngleAxis(yaw, Vec3::up()) * head->transform()->rotation() * Quat::AngleAxis(pitch, Vec3::right());
    }

    engine::GameObject* head = nullptr;
    engine::GameObject* eye = nullptr;
    CameraController* controller = nullptr;
};

TEST_F(CameraControllerTest, WritesAreWrappedIntoACircleAndKeptInsideTheBounds) {
    struct Case {
        Vec2 bounds;
        Vec2 written;
        Vec2 stored;
    };
    const Case cases[] = {
        // Wrapping alone.
        {{180, 180}, {-30, 725}, {330, 5}},
        {{180, 180}, {-360, 360}, {0, 0}},
        {{180, 180}, {-720.5f, 1080.25f}, {359.5f, 0.25f}},
        // A pitch of ±80 at most.
        {{80, 180}, {90, 0}, {80, 0}},
        {{80, 180}, {270, 0}, {280, 0}},
        {{80, 180}, {180, 0}, {280, 0}},
        {{80, 180}, {80, 0}, {80, 0}},
        {{80, 180}, {280, 0}, {280, 0}},
        {{80, 180}, {-90, 0}, {280, 0}},
        // A yaw of ±60 at most.
        {{180, 60}, {0, 100}, {0, 60}},
        {{180, 60}, {0, 250}, {0, 300}},
        {{180, 60}, {0, 300}, {0, 300}},
        // Both at once, each by its own bound.
        {{20, 60}, {30, 200}, {20, 300}},
    };
    for (const Case& c : cases) {
        controller->bounds = c.bounds;
        controller->set_rotation(c.written);
        EXPECT_EQ(controller->rotation(), c.stored) << "bounds (" << c.bounds.x << ", " << c.bounds.y << "), written ("
                                                    << c.written.x << ", " << c.written.y << ")";
        EXPECT_TRUE(SameRotation(eye->transform()->rotation(), Expected(c.stored.x, c.stored.y)));
    }
}

TEST_F(CameraControllerTest, HugeAndNonFiniteAnglesStillLandOnTheCircle) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Far beyond what a 32-bit quotient of 360 can hold.
    for (float angle : {1e12f, -1e12f, 3e38f, -3e38f, 7200005.0f, -7200005.0f, kInf, -kInf, std::nanf("")}) {
        controller->set_rotation({angle, angle});
        const Vec2 r = controller->rotation();
        for (float v : {r.x, r.y}) {
            EXPECT_TRUE(std::isfinite(v)) << angle;
            EXPECT_GE(v, 0) << angle;
            EXPECT_LT(v, 360) << angle;
        }
        if (std::isfinite(angle)) {
            double exact = std::fmod(static_cast<double>(angle), 360.0);
            if (exact < 0) exact += 360.0;
            EXPECT_NEAR(r.x, exact, 1e-3) << angle;
        }
        EXPECT_TRUE(std::isfinite(eye->transform()->rotation().w)) << angle;
    }
}

TEST_F(CameraControllerTest, YawTurnsAboutTheWorldUpAndPitchAboutTheCameraRight) {
    // A head rolled and turned: the yaw still turns about the world's vertical.
    head->transform()->set_rotation(Quat::Euler(0, 90, 15));
    controller->set_rotation({30, 45});
    EXPECT_TRUE(SameRotation(eye->transform()->rotation(), Expected(30, 45)));
    // Written again, the same angles give the same view: nothing accumulates.
    controller->set_rotation({30, 45});
    EXPECT_TRUE(SameRotation(eye->transform()->rotation(), Expected(30, 45)));

    // Unparented: yaw 90 faces right, pitch 90 faces down.
    head->transform()->set_rotation(Quat::identity());
    controller->set_rotation({0, 90});
    EXPECT_LT(Vec3::Distance(eye->transform()->forward(), Vec3::right()), 1e-4f);
    controller->set_rotation({90, 0});
    EXPECT_LT(Vec3::Distance(eye->transform()->forward(), Vec3::down()), 1e-4f);
}

TEST_F(CameraControllerTest, RotateScalesBothAnglesBySensitivity) {
    struct Case {
        float sensitive;
        Vec2 angles;
        Vec2 added;
    };
    for (const Case& c : {Case{3, {2, 0}, {6, 0}}, Case{3, {1, -2}, {3, -6}}, Case{0.5f, {4, 10}, {2, 5}}}) {
        controller->set_rotation({10, 20});
        controller->set_sensitive(c.sensitive);
        controller->Rotate(c.angles);
        EXPECT_EQ(controller->rotation(), (Vec2{10 + c.added.x, 20 + c.added.y})) << c.sensitive;
    }
    // The sum is wrapped and bounded like every write.
    controller->bounds = {80, 180};
    controller->set_sensitive(3);
    controller->set_rotation({70, 0});
    controller->Rotate({10, 0});
    EXPECT_EQ(controller->rotation(), (Vec2{80, 0}));
}

TEST_F(CameraControllerTest, TheOffsetShowsAtOnceWithoutChangingTheRotation) {
    controller->set_rotation({0, 0});
    controller->set_offset({0, 10});
    EXPECT_EQ(controller->rotation(), (Vec2{0, 0}));
    const Vec3 f = eye->transform()->forward();
    EXPECT_NEAR(f.x, std::sin(10 * engine::Mathf::Deg2Rad), 1e-4f);
    EXPECT_NEAR(f.z, std::cos(10 * engine::Mathf::Deg2Rad), 1e-4f);

    // The offset is added after the bounds, so it may look past them.
    controller->bounds = {80, 180};
    controller->set_rotation({80, 0});
    controller->set_offset({5, 0});
    EXPECT_EQ(controller->rotation(), (Vec2{80, 0}));
    EXPECT_TRUE(SameRotation(eye->transform()->rotation(), Expected(85, 0)));
}

TEST_F(CameraControllerTest, LookAtTakesTheAnglesItEndsUpWith) {
    controller->LookAt({10, 0, 10});
    EXPECT_NEAR(controller->rotation().x, 0, 1e-3f);
    EXPECT_NEAR(controller->rotation().y, 45, 1e-3f);
    controller->LookAt({0, -10, 10});
    EXPECT_NEAR(controller->rotation().x, 45, 1e-3f);
    EXPECT_NEAR(controller->rotation().y, 0, 1e-3f);

    // Bounded like any write: the camera shows the limit, not the target.
    controller->bounds = {20, 180};
    controller->LookAt({0, -10, 10});
    EXPECT_NEAR(controller->rotation().x, 20, 1e-3f);
    EXPECT_TRUE(SameRotation(eye->transform()->rotation(), Expected(20, 0)));
}

TEST_F(CameraControllerTest, CreationTakesTheCamerasAnglesAndTheFirstCameraFoundIsDriven) {
    // The scene's rotation is a placeholder; the camera's own angles win, unwrapped and unapplied.
    engine::GameObject* body = MakeInactive("Body");
    engine::GameObject* lens = Make("Lens", body);
    lens->AddComponent<engine::Camera>();
    lens->transform()->set_localEulerAngles({10, 20, 0});
    auto* onParent = body->AddComponent<CameraController>();
    body->SetActive(true);
    EXPECT_NEAR(onParent->rotation().x, 10, 1e-3f);
    EXPECT_NEAR(onParent->rotation().y, 20, 1e-3f);
    onParent->set_rotation({0, 90});
    EXPECT_LT(Vec3::Distance(lens->transform()->forward(), Vec3::right()), 1e-4f);

    // A controller on a camera object drives that object before any camera below it.
    engine::GameObject* top = Make("Top");
    top->AddComponent<engine::Camera>();
    engine::GameObject* below = Make("Below", top);
    below->AddComponent<engine::Camera>();
    auto* onCamera = top->AddComponent<CameraController>();
    onCamera->set_rotation({0, 90});
    EXPECT_LT(Vec3::Distance(top->transform()->forward(), Vec3::right()), 1e-4f);
    EXPECT_TRUE(SameRotation(below->transform()->localRotation(), Quat::identity()));
}

TEST_F(CameraControllerTest, WithoutACameraItSaysSoOnceAndKeepsTheRotation) {
    ExpectError("'Lonely' has no camera to drive");
    auto* lonely = Make("Lonely")->AddComponent<CameraController>();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'Lonely' has no camera"));
    lonely->set_rotation({-30, 0});
    lonely->Shake({1, 1});
    lonely->LookAt({1, 2, 3});
    EXPECT_EQ(lonely->rotation(), (Vec2{330, 0}));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
}

TEST_F(CameraControllerTest, ScenesSetItUpAndDriveItByName) {
    // The launcher's head: the driven camera named in data, bounds and a sensitivity from the
    // settings' signal, and a button standing in for the listeners that turn, aim and shake it.
    const auto scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Launcher", "components": [{"type": "CameraController", "_camera": "/Launcher/Pivot/Scope",
            "_sensitive": 0.5, "bounds": [20, 60]}],
         "children": [{"name": "Pivot", "children": [{"name": "Scope", "transform": {"rotation": [5, 10, 0]}}]}]},
        {"name": "Panel", "components": [{"type": "Button", "onClick": [
            {"target": "/Launcher", "component": "CameraController", "call": "set_sensitive", "value": 2},
            {"target": "/Launcher", "component": "CameraController", "call": "Rotate", "value": [1, 20]},
            {"target": "/Launcher", "component": "CameraController", "call": "set_offset", "value": [0, 3]},
            {"target": "/Launcher", "component": "CameraController", "call": "Shake", "value": [0, 1]}]}]}
    ]})");
    engine::Runtime::RegisterEngineTypes();
    auto roots = engine::SceneFile::Build(scene, "launcher");
    ASSERT_EQ(roots.size(), 2u);
    auto* head = roots[0]->GetComponent<CameraController>();
    engine::Transform* scope = roots[0]->transform()->Find("Pivot/Scope");
    ASSERT_TRUE(head && scope);
    // Created from the scope's own angles, though no camera component is there.
    EXPECT_NEAR(head->rotation().x, 5, 1e-3f);
    EXPECT_NEAR(head->rotation().y, 10, 1e-3f);
    EXPECT_EQ(head->sensitive(), 0.5f);

    roots[1]->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(head->sensitive(), 2);
    EXPECT_NEAR(head->rotation().x, 7, 1e-3f);
    EXPECT_NEAR(head->rotation().y, 50, 1e-3f);
    EXPECT_EQ(engine->routineCount(), 1u);
    FramesUntilSettled(kFrame);
    EXPECT_EQ(head->offset(), (Vec2{0, 3}));
    EXPECT_GT(Vec3::Dot(scope->forward(), engine::Quat::Euler(7, 53, 0) * Vec3::forward()), 0.99999f);
}

TEST_F(CameraControllerTest, AShakeSpringsBackToWhereItStarted) {
    controller->set_offset({1, 2});
    controller->Shake({0, 20});
    // At once: the first run has moved the view.
    EXPECT_NE(controller->offset(), (Vec2{1, 2}));
    float widest = 0;
    int frames = 0;
    while (engine->routineCount() > 0 && frames < 2000) {
        widest = std::max(widest, Vec2::Distance(controller->offset(), {1, 2}));
        Step();
        ++frames;
    }
    EXPECT_LT(frames, 2000);
    EXPECT_GT(widest, 2.0f);
    EXPECT_EQ(controller->offset(), (Vec2{1, 2}));
    EXPECT_TRUE(SameRotation(eye->transform()->rotation(), Expected(1, 2)));
}

TEST_F(CameraControllerTest, AShakeAtRestEndsAtItsSecondRun) {
    controller->set_offset({3, 4});
    controller->Shake({0, 0});
    EXPECT_EQ(engine->routineCount(), 1u);
    EXPECT_EQ(FramesUntilSettled(kFrame), 1);
    EXPECT_EQ(controller->offset(), (Vec2{3, 4}));
}

TEST_F(CameraControllerTest, AShakeEndsAtLongFrames) {
    // From a fifteenth of a second on, each frame damps the whole displacement away; the spring
    // alone would swing for ever.
    for (float dt : {1.0f / 15.0f, 0.1f, 0.25f}) {
        Step(1, dt);
        controller->set_offset({0.5f, 0});
        controller->Shake({0, 20});
        EXPECT_EQ(controller->offset(), (Vec2{0.5f, 0})) << dt;
        EXPECT_EQ(FramesUntilSettled(dt, 100), 1) << dt;
        EXPECT_EQ(controller->offset(), (Vec2{0.5f, 0})) << dt;
    }
    // Just below, the spring settles by itself.
    Step(1, 1.0f / 16.0f);
    controller->Shake({0, 20});
    EXPECT_GT(FramesUntilSettled(1.0f / 16.0f, 2000), 1);
    EXPECT_EQ(controller->offset(), (Vec2{0.5f, 0}));
}

TEST_F(CameraControllerTest, ASecondShakeTakesOverFromTheDisplacedOffset) {
    controller->Shake({0, 20});
    Step(3);
    const Vec2 displaced = controller->offset();
    ASSERT_GT(displaced.magnitude(), 1.0f);
    controller->Shake({10, 0});

    // Two springs toward different rests would drive each other to NaN; the first stops where it
    // stands, and the second restores the offset it started from.
    int frames = 0;
    for (; frames < 2000 && engine->routineCount() > 0; ++frames) {
        Step();
        ASSERT_TRUE(std::isfinite(controller->offset().x) && std::isfinite(controller->offset().y)) << frames;
    }
    ASSERT_EQ(engine->routineCount(), 0u);
    EXPECT_EQ(controller->offset(), displaced);
    EXPECT_TRUE(SameRotation(eye->transform()->rotation(), Expected(displaced.x, displaced.y)));
    Step(10);
    EXPECT_EQ(controller->offset(), displaced);
}

TEST_F(CameraControllerTest, DeactivationStopsAShakeWhereItIs) {
    controller->Shake({0, 20});
    Step(2);
    const Vec2 held = controller->offset();
    head->SetActive(false);
    Step(30);
    EXPECT_EQ(engine->routineCount(), 0u);
    EXPECT_EQ(controller->offset(), held);
}

}  // namespace
