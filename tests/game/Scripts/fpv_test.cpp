/*
 * Follows FPV drones from their spawn to their end: the sounds and HUD warning on arrival, the
 * marker they dive at, propellers, tilt, bad settings and the blast that kills the player.
 * Template builds an inactive drone from scene data, and Spawn has the Spawner copy it at an
 * offset from the player. Frames are as long as the fixed step, so a test can check what a single
 * step changes. The warning belongs to the fixture and is shared by all drones in a test.
 */
#include "tests/game/Scripts/Player/player_fixture.h"

#include "game/Scripts/Spawner/spawner.h"
#include "game/Scripts/Teleporter/car.h"
#include "game/Scripts/fpv.h"
#include "game/UIInputSystem/u_axis.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/data/asset.h"
#include "engine/data/json.h"
#include "engine/data/scene_file.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/ui/ui_image.h"


#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Json;
using engine::Vec3;

// Serves both as the engine's fixed step and as the frame length passed to Step; formulas checked
// step by step rely on the two being equal.
constexpr float kStep = 0.02f;

// The player of the battlefield with the HUD's drone warning (image and blinking animation, both
// off), and a spawner that makes drones with the player as their spawn point.
class FPVTest : public player_testing::PlayerFixture {
protected:
    FPVTest() {
        engine->set_fixedDeltaTime(kStep);
        engine::Random::Seed(3);
        engine::GameObject* w = Rect("DronIcon", {900, 960}, {120, 120})->gameObject();
        // The object stays off while its parts are added, so that UAxis already has its id when
        // the object is switched on.
        w->SetActive(false);
        warning = w->AddComponent<engine::UIImage>();
        warning->set_enabled(false);
        blink = w->AddComponent<engine::Animator>();
        blink->controller = engine::AnimatorController::Parse(
            R"({"states": [{"name": "Blink", "clip": "blink", "loop": true}], "clips": {"blink": {"length": 0.8, "tracks": []}}})", "warning.json");
        blink->set_enabled(false);
        w->AddComponent<Varnelo::UIInputSystem::UAxis>()->id = "DronIcon";
        w->SetActive(true);
        Ground();
        spawner = Make("Drone Spawner")->AddComponent<Spawner>();
        // Spawn offsets are measured from the player's body, not from the spawner's own place.
        spawner->set_transform(body->transform());
    }

    // A drone template as data: the marker 40 ahead and 20 down, two propellers.
    engine::GameObject* Template(const std::string& name, Json fpv = Json::object()) {
        // References are written as paths from the root, so they contain `name` and must match the
        // children built below.
        Json drone = {{"type", "FPV"}, {"speed", 0.5}, {"rotationSpeed", 4}, {"rotationRatio", 6}, {"propellerSpeed", 40}, {"_start", true},
                      {"target", "/" + name + "/Target"}, {"propellers", {"/" + name + "/P1", "/" + name + "/P2"}},
                      {"clip", "Audio/drone_hum_loop"}, {"spawnClip", "Audio/drone_callout"}};
        // Keys given by the caller replace the defaults above; the rest stay as they are.
        drone.update(fpv);
        // Inactive, so the template itself neither flies nor sounds; only its copies do.
        const Json scene = {{"objects", Json::array({{{"name", name}, {"active", false}, {"components", Json::array({drone})},
            {"children", Json::array({{{"name", "Target"}, {"transform", {{"position", {0, -20, 40}}}}},
                                      {{"name", "P1"}, {"transform", {{"position", {-0.3, 0.1, 0}}}}},
                                      {{"name", "P2"}, {"transform", {{"position", {0.3, 0.1, 0}}}}}})}}})}};
        return engine::SceneFile::Build(scene, name)[0];
    }

    // A drone spawned `offset` from the player.
    FPV* Spawn(engine::GameObject* original, Vec3 offset = {0, 30, 60}) {
        spawner->offset = offset;
        spawner->Instantiate(original);
        FPV* newest = nullptr;
        // Skips the template and keeps the last drone listed, or returns null if nothing was
        // spawned.
        for (FPV* f : engine::FindObjectsOfType<FPV>())
            if (f->gameObject() != original) newest = f;
        return newest;
    }

    // Rounds to the nearest whole step, so 1.1 s is 55 steps whichever way the float division
    // falls.
    void Seconds(float s) { Step(static_cast<int>(s / kStep + 0.5f), kStep); }

    [[nodiscard]] bool WarningShown() const { return warning->enabled() && blink->enabled(); }
    // Not the negation of WarningShown: if only one of image and animation is on, both checks
    // fail, so a half switched warning can't pass for either state.
    [[nodiscard]] bool WarningHidden() const { return !warning->enabled() && !blink->enabled(); }

    // Matches any part of the clip's name. It looks at the clip alone, so a source that has
    // stopped is listed as well.
    [[nodiscard]] static std::vector<engine::AudioSource*> Playing(const std::string& clip) {
        std::vector<engine::AudioSource*> out;
        for (engine::AudioSource* s : engine::FindObjectsOfType<engine::AudioSource>())
            if (s->clip && s->clip->name().find(clip) != std::string::npos) out.push_back(s);
        return out;
    }

    engine::UIImage* warning = nullptr;
    engine::Animator* blink = nullptr;
    Spawner* spawner = nullptr;
};

TEST_F(FPVTest, ArrivalCallsOutStartsAHumThatFollowsAndLightsTheWarning) {
    engine::GameObject* original = Template("Drone");
    FPV* drone = Spawn(original);
    ASSERT_NE(drone, nullptr);
    // Checked before the first frame: the warning has to light during the spawn itself.
    EXPECT_TRUE(WarningShown());
    Step(1, kStep);

    const auto hums = Playing("drone_hum_loop");
    ASSERT_EQ(hums.size(), 1u);
    EXPECT_TRUE(hums[0]->loop);
    EXPECT_EQ(hums[0]->transform()->parent(), drone->transform());
    EXPECT_EQ(hums[0]->outputGroup, engine::AudioGroup::Effect);
    EXPECT_FLOAT_EQ(hums[0]->minDistance, 1);
    EXPECT_FLOAT_EQ(hums[0]->maxDistance, 10);
    const auto calls = Playing("drone_callout");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->outputGroup, engine::AudioGroup::Voice);
    // The callout stays in the root where it began, while the hum hangs on the drone and moves
    // with it.
    EXPECT_EQ(calls[0]->transform()->parent(), nullptr);
    // The marker has left the drone.
    ASSERT_TRUE(drone->target);
    // As a child the marker would be carried along by the drone, which could then never reach it.
    EXPECT_EQ(drone->target->parent(), nullptr);
}

TEST_F(FPVTest, TheMarkerGoesOnceToWhereThePlayerStoodAndTheDroneDivesThere) {
    FPV* drone = Spawn(Template("Drone"));
    Step(1, kStep);
    // Read after the first step, by which time the marker has already been moved to the player.
    const Vec3 stood = body->transform()->position();
    EXPECT_LT(Vec3::Distance(drone->target->position(), stood), 1e-4f);
    // The player walks off; the marker stays where they were.
    body->transform()->set_position({20, 0, 0});
    Seconds(3);
    EXPECT_LT(Vec3::Distance(drone->target->position(), stood), 1e-4f);
    // The dive is judged by distance: the second three seconds must end closer to the spot than
    // the first three did.
    const float before = Vec3::Distance(drone->transform()->position(), stood);
    Seconds(3);
    EXPECT_LT(Vec3::Distance(drone->transform()->position(), stood), before);
}

TEST_F(FPVTest, APlayerRidingACarIsNotDivedAtUntilTheNextCheckAfterLeavingIt) {
    engine::GameObject* carObject = MakeInactive("Car");
    // Set before the spawn, so that the drone's very first check already finds the player in a
    // car.
    player->car = carObject->AddComponent<Car>();
    FPV* drone = Spawn(Template("Drone"));
    // Taken before any step, because the drone starts moving at once. With the default offset of
    // (0, 30, 60) the untouched marker should lie at (0, 10, 100) from the player.
    const Vec3 spawnedAt = drone->transform()->position();
    Seconds(3);
    // Still the template's marker: 40 on and 20 down from where the drone was made.
    EXPECT_LT(Vec3::Distance(drone->target->position(), spawnedAt + Vec3{0, -20, 40}), 1e-3f);
    player->car.reset();
    // The drone looks again at intervals, and one of its checks has to fall within this 1.1 s.
    Seconds(1.1f);
    EXPECT_LT(Vec3::Distance(drone->target->position(), body->transform()->position()), 1e-4f);
}

TEST_F(FPVTest, PropellersSpinUpByOnePercentOfTheGapPerStepAndTurnTheirParts) {
    FPV* drone = Spawn(Template("Drone"));
    engine::Transform* propeller = drone->propellers[0].get();
    ASSERT_NE(propeller, nullptr);
    Step(1, kStep);  // start
    float expected = drone->currentPropellerSpeed;
    float turned = 0;
    for (int i = 0; i < 50; ++i) {
        const float before = propeller->localEulerAngles().y;
        Step(1, kStep);
        // Each step closes one percent of the gap to 40: from a standstill that would be 0.4, then
        // 0.4 + 39.6 * 0.01 = 0.796.
        expected += (40 - expected) * 0.01f;
        turned = propeller->localEulerAngles().y - before;
    }
    EXPECT_NEAR(drone->currentPropellerSpeed, expected, 1e-3f);
    // The current speed is the angle turned per step, in degrees. The remainder removes a wrap:
    // from 350 to 10 reads as -340, and with 20 expected the difference of -360 becomes 0.
    EXPECT_NEAR(std::remainder(turned - expected, 360.0f), 0, 1e-2f);

    // The motor off: they slow toward a stop.
    drone->set_start(false);
    const float running = drone->currentPropellerSpeed;
    Step(1, kStep);
    // With the motor off each step keeps 98 percent of the speed, so it nears zero without
    // changing sign.
    EXPECT_NEAR(drone->currentPropellerSpeed, running * 0.98f, 1e-3f);
}

TEST_F(FPVTest, TheDroneTiltsNoseDownWithItsHorizontalSpeedUpToTheLargestAngle) {
    // A ratio of 1000 asks for far more tilt than allowed, so the second case shows the limit of
    // 25. In the third the drone starts right above the player, and even that ratio has no
    // horizontal speed to multiply.
    struct Case {
        const char* what;
        float rotationRatio;
        float maxAngle;
        Vec3 offset;
        float low, high;
    } const cases[] = {
        {"gentle tilt", 6, 60, {0, 30, 120}, 1, 45},
        {"stopped at the largest angle", 1000, 25, {0, 30, 120}, 24, 25.5f},
        {"straight down: no horizontal motion, no tilt", 1000, 60, {0, 30, 0}, -0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FPV* drone = Spawn(Template("Drone", {{"rotationRatio", c.rotationRatio}, {"maxAngle", c.maxAngle}, {"rotationSpeed", 50}}), c.offset);
        Seconds(4);
        const Vec3 forward = drone->transform()->forward();
        // The forward vector has unit length, so its y is the sine of the elevation. A y of -0.5,
        // for example, comes out as 30 degrees nose down.
        const float noseDown = -std::asin(forward.y) * 57.29578f;
        EXPECT_GE(noseDown, c.low);
        EXPECT_LE(noseDown, c.high);
        // Removed at once, so the next case's Spawn can find only its own drone.
        engine::DestroyImmediate(drone->gameObject());
    }
}

TEST_F(FPVTest, ItsEndSwitchesTheSharedWarningOffAndRemovesItsMarker) {
    engine::GameObject* original = Template("Drone");
    FPV* first = Spawn(original);
    FPV* second = Spawn(original, {0, 30, -60});
    Step(2, kStep);
    ASSERT_TRUE(WarningShown());
    // The id is kept because neither the drone nor its marker may be read once they are destroyed.
    const engine::ObjectId marker = first->target->gameObject()->id();
    engine::Destroy(first->gameObject());
    Step(1, kStep);
    EXPECT_FALSE(engine::Object::IsAlive(marker));
    // One warning for all drones: the first to go switches it off while the second still flies.
    EXPECT_TRUE(WarningHidden());
    EXPECT_TRUE(second->isActiveAndEnabled());
}

TEST_F(FPVTest, NonPositiveSpeedsAreReportedOnceAndTheDroneHangsWithoutNaN) {
    struct Case {
        float propellerSpeed;
        float speed;
    } const cases[] = {{0, 0.5f}, {40, 0}, {-5, -1}, {0, 0}};
    // The last two cases break both settings at once and must still produce a single error.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.propellerSpeed << " " << c.speed);
        ExpectError("FPV 'Broken'");
        FPV* drone = Spawn(Template("Broken", {{"propellerSpeed", c.propellerSpeed}, {"speed", c.speed}, {"rotationRatio", 6}}));
        // Counted after the spawn but before the first step, so the one report has to come while
        // the drone runs, and must not repeat over the 150 steps that follow.
        const size_t errors = log.Count(engine::LogLevel::Error);
        Seconds(3);
        const Vec3 p = drone->transform()->position();
        const engine::Quat q = drone->transform()->rotation();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
        EXPECT_EQ(log.Count(engine::LogLevel::Error), errors + 1);
        engine::DestroyImmediate(drone->gameObject());
    }
}

TEST_F(FPVTest, TheShippedDroneReachingThePlayerKillsThemWithItsBlast) {
    auto prefab = engine::Assets::Load<engine::Prefab>("Prefabs/Drone");
    ASSERT_TRUE(prefab);
    // The loaded prefab is placed far below the player and switched off, so it serves as the
    // template and only the copy made by Spawn attacks.
    engine::GameObject* original = engine::Instantiate(*prefab, {0, -100, 0}, engine::Quat::identity());
    original->SetActive(false);
    // Kinematic, so that neither gravity nor a push moves the player away from the spot the drone
    // dives at.
    body->GetComponent<engine::RigidBody>()->isKinematic = true;
    Spawn(original, {0, 15, 40});
    // Gives the drone up to 3000 steps, or 60 s, and stops as soon as the player is dead.
    for (int i = 0; i < 60 * 50 && !player->dead(); ++i) Step(1, kStep);
    EXPECT_TRUE(player->dead());
    // The attacking drone is gone after its blast; the template is inactive and so is not found.
    EXPECT_TRUE(engine::FindObjectsOfType<FPV>().empty());
    EXPECT_TRUE(WarningHidden());
}

}  // namespace

TEST_F(FPVTest, TheHumClimbsWithTheDronesSpeedAndFallsBackAsItSlows) {
    // The hum's pitch is 1 when slow and may rise to divePitch, here 1.5, as the drone's speed
    // nears diveSpeed.
    FPV* drone = Spawn(Template("Drone", {{"divePitch", 1.5}, {"diveSpeed", 20}}));
    // The hum is made in the drone's first frame, so it can't be read before this step.
    Step(1, kStep);
    ASSERT_NE(drone->hum(), nullptr);
    // Spun up and coming at the player fast: the motors scream.
    Seconds(1);
    EXPECT_GT(drone->hum()->pitch, 1.3f);
    EXPECT_LE(drone->hum()->pitch, 1.5f);
    // Closing in on the marker it slows down, and the pitch with it.
    Seconds(20);
    EXPECT_LT(drone->hum()->pitch, 1.05f);
    EXPECT_GE(drone->hum()->pitch, 1.0f);
}
