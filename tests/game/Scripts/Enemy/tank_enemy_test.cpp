/*
 * Checks how a tank answers a rocket passing by, from the alarm through the wait to the launch,
 * along with the ways that sequence is refused, held or cut short. Build makes a small scene from
 * data whose signals write into the heard journal, and the tests then move objects, step the
 * engine and read the journal, the turret's target and the rockets found in the scene. The alarm
 * runs through real trigger volumes in the first test, while the later ones call OnRocket or
 * FireTo directly. Build has to come first in a test, since it fills the pointers the helpers use.
 */
#include "tests/game/game_fixture.h"
#include "engine/data/json.h"

#include "game/Scripts/Enemy/enemy_counter.h"
#include "game/Scripts/Enemy/tank_enemy.h"
#include "game/Scripts/Ptyr/bomb.h"
#include "game/Scripts/Ptyr/rocket.h"
#include "game/Scripts/look_at.h"

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/data/scene_file.h"
#include "engine/math/quat.h"
#include "engine/physics/physics_registration.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/render_registration.h"
#include "engine/render/render_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Json;
using engine::LogLevel;
using engine::Quat;
using engine::Vec3;

// Writes what a scene wires to it, with the scaled time it heard it at.
class TankWitness : public engine::Component {
public:
    struct Heard {
        std::string what;
        double time;
    };
    // Null until Build sets it after the scene is made, so anything noted while the scene is being
    // built is dropped.
    std::vector<Heard>* heard = nullptr;
    void Note(const std::string& what) {
        if (heard) heard->push_back({what, engine::Time::time()});
    }
    static void Register(engine::TypeBuilder<TankWitness>& t) {
        t.Name("TankWitness").EntryPoint("Note", &TankWitness::Note);
    }
};
CROSSWIRE_REGISTER(TankWitness)

// A tank at the origin facing +z with its turret, the rocket resting on the turret and a rocket
// alarm (a trigger volume of radius 30 wired to OnRocket); the player 50 units to its right,
// level with the hull; an object the turret watches before anything happens.
class TankEnemyTest : public game_testing::GameFixture {
protected:
    // The scenes name their components by type, so these types must be registered before Build
    // runs.
    TankEnemyTest() {
        engine::RegisterPhysicsTypes();
        engine::RegisterRenderTypes();
    }
    // The tank counts out into the journal as the scene goes: the engine goes before the journal.
    ~TankEnemyTest() override { engine.reset(); }

    // With watching false the turret's LookAt starts with no target, which lets a test check that
    // a null target is restored as well.
    void Build(bool watching = true) {
        auto note = [](const char* what) {
            return Json::array({{{"target", "/Witness"}, {"component", "TankWitness"}, {"call", "Note"}, {"value", what}}});
        };
        // The notes send a fixed word, while the alarm's wiring has "raised" set and passes on
        // what the signal carries, so OnRocket learns what entered the volume.
        const Json scene = {{"objects", Json::array({
            {{"name", "Witness"}, {"components", Json::array({{{"type", "TankWitness"}}})}},
            {{"name", "Counter"}, {"components", Json::array({{{"type", "EnemyCounter"}, {"_enemyTypes", Json::array({{{"name", "Tank"}}})}}})}},
            {{"name", "Player"}, {"tag", "Player"}, {"transform", {{"position", {50, 0, 0}}}}},
            {{"name", "Watch"}, {"transform", {{"position", {-30, 0, 30}}}}},
            {{"name", "Tank"},
             {"components", Json::array({{{"type", "TankEnemy"}, {"enemyTag", "Tank"}, {"lookAt", "/Tank/Turret"},
                                          {"bullet", "/Tank/Turret/Rocket"}, {"onFile", note("fire")},
                                          {"onBecameVisible", note("visible")}}})},
             {"children", Json::array({
                 {{"name", "Hull"}, {"components", Json::array({{{"type", "MeshRenderer"}, {"mesh", {{"shape", "box"}, {"size", {3, 2, 6}}}}}})}},
                 {{"name", "Alarm"}, {"components", Json::array({
                     {{"type", "SphereCollider"}, {"radius", 30}, {"isTrigger", true}},
                     {{"type", "Trigger"}, {"onTriggerEnter", Json::array({{{"target", "/Tank"}, {"component", "TankEnemy"},
                                                                             {"call", "OnRocket"}, {"raised", true}}})}}})}},
                 {{"name", "Turret"}, {"transform", {{"position", {0, 2, 0}}}},
                  {"components", Json::array({{{"type", "LookAt"}, {"target", watching ? Json("/Watch") : Json(nullptr)},
                                               {"parent", "/Tank"}, {"speed", 10}}})},
                  {"children", Json::array({{{"name", "Rocket"}, {"transform", {{"position", {0, 1, 2}}}},
                                             {"components", Json::array({{{"type", "RigidBody"}, {"isKinematic", true}, {"useGravity", false}},
                                                                         {{"type", "Rocket"}, {"isTankBullet", true}, {"speed", 45}}})}}})}}})}},
        })}};
        // The roots come back in the order of the array above: 0 Witness, 1 Counter, 2 Player, 3
        // Watch, 4 Tank. An object inserted among them shifts the indices below.
        auto roots = engine::SceneFile::Build(scene, "tank");
        roots[0]->GetComponent<TankWitness>()->heard = &heard;
        player = roots[2]->transform();
        watch = roots[3]->transform();
        tank = roots[4]->GetComponent<TankEnemy>();
        turret = roots[4]->transform()->Find("Turret")->gameObject()->GetComponent<LookAt>();
        bullet = roots[4]->transform()->Find("Turret/Rocket")->gameObject()->GetComponent<Rocket>();
    }

    // An unfired rocket outside the alarm, to be moved through it.
    engine::GameObject* PassingRocket(const std::string& name) {
        // At z = 500 it is far outside the alarm's radius of 30. It has a collider so that the
        // volume can notice it, and it is kinematic so that it stays where a test puts it.
        const Json scene = {{"objects", Json::array({{{"name", name}, {"transform", {{"position", {0, 0, 500}}}},
            {"components", Json::array({{{"type", "RigidBody"}, {"isKinematic", true}, {"useGravity", false}},
                                        {{"type", "SphereCollider"}, {"radius", 0.3}}, {{"type", "Rocket"}}})}}})}};
        return engine::SceneFile::Build(scene, name)[0];
    }

    // The rockets that have left a turret: copies of the template in the scene root.
    [[nodiscard]] std::vector<Rocket*> Launched() const {
        // A launched copy keeps the template's name, so passing rockets need another name than
        // "Rocket", or they would be counted here too.
        std::vector<Rocket*> out;
        for (engine::GameObject* o : engine->objects())
            if (Rocket* r = o->GetComponent<Rocket>(); r && r != bullet && o->name == "Rocket" && !o->transform()->parent())
                out.push_back(r);
        return out;
    }

    [[nodiscard]] int Heard(const std::string& what) const {
        int n = 0;
        for (const auto& h : heard) n += h.what == what;
        return n;
    }

    // The turret's turn away from the hull's forward axis, in degrees.
    [[nodiscard]] float TurretYaw() const {
        // Positive is to the right: the player at (50, 0, 0) lies at 90 degrees, the watched
        // object at (-30, 0, 30) at -45.
        const engine::Transform* hull = tank->transform();
        return LookAt::SignedAngle(hull->forward(), turret->transform()->forward(), hull->up());
    }

    // This initializer runs after the base fixture is constructed and before this class's
    // constructor body, so it relies on the base having made the engine.
    engine::PhysicsWorld* world = engine::PhysicsWorld::Install(*engine, engine::PhysicsWorld::Settings{});
    std::vector<TankWitness::Heard> heard;
    engine::Transform* player = nullptr;
    engine::Transform* watch = nullptr;
    TankEnemy* tank = nullptr;
    LookAt* turret = nullptr;
    Rocket* bullet = nullptr;
};

TEST_F(TankEnemyTest, TwoRocketsPassingOneSecondApartGiveOneLaunchTenSecondsAfterTheFirst) {
    Build();
    engine::GameObject* first = PassingRocket("First");
    engine::GameObject* second = PassingRocket("Second");
    Step(2, 0.1f);

    // About 7 units from the tank, well inside the alarm; the next step's physics raises the
    // trigger.
    first->transform()->set_position({5, 0, 5});
    Step(1, 0.1f);
    ASSERT_EQ(Heard("fire"), 1);
    const double alarmed = heard.back().time;
    EXPECT_TRUE(tank->firing());
    EXPECT_EQ(turret->target.get(), player);
    StepSeconds(1, 0.1f);
    // The second rocket enters while the first sequence is still waiting, so it must neither start
    // another nor restart the delay.
    second->transform()->set_position({-5, 0, 5});
    Step(1, 0.1f);
    EXPECT_EQ(Heard("fire"), 1);

    // The player walks on during the wait; the rocket goes where they stand at the launch.
    player->set_position({50, 0, 20});
    // Negative means not launched yet. The loop gives up after 200 frames, 20 seconds, so a
    // missing launch fails the check below instead of hanging.
    double launchedAt = -1;
    Vec3 aimedAt;
    for (int frame = 0; frame < 200 && launchedAt < 0; ++frame) {
        Step(1, 0.1f);
        if (const auto rockets = Launched(); !rockets.empty()) {
            launchedAt = engine->time();
            aimedAt = rockets[0]->focus();
        }
    }
    // The launch is seen at the end of a 0.1 second frame, so it may be up to one frame late; the
    // 1e-6 absorbs rounding.
    EXPECT_NEAR(launchedAt - alarmed, 10, 0.1 + 1e-6);
    EXPECT_EQ(aimedAt, (Vec3{50, 0, 20}));
    // Moving the player after the launch shows that the focus is a point fixed at that moment, not
    // a target being followed.
    player->set_position({0, 0, 90});
    Step(1, 0.1f);
    ASSERT_EQ(Launched().size(), 1u);
    EXPECT_EQ(Launched()[0]->focus(), (Vec3{50, 0, 20}));
    EXPECT_TRUE(Launched()[0]->isTankBullet);
    // The template is kinematic, so the copy has to be released to the physics when it leaves.
    EXPECT_FALSE(Launched()[0]->rigidbody()->isKinematic);

    // An answer queued for the second rocket would come about a second after the first launch,
    // well within these ten.
    StepSeconds(10, 0.1f);
    EXPECT_EQ(Heard("fire"), 1);
    EXPECT_EQ(Launched().size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(TankEnemyTest, AnAnswerWithoutDelayLeavesAtTheNextResumptionAlongTheTemplatesPose) {
    Build();
    // Even with no delay the launch is not made inside the call; it takes a step to happen.
    tank->FireTo(player, 0);
    EXPECT_TRUE(Launched().empty());
    Step();
    const auto rockets = Launched();
    ASSERT_EQ(rockets.size(), 1u);
    // One frame of turning is all the turret had.
    EXPECT_LT(Vec3::Distance(rockets[0]->transform()->position(), bullet->transform()->position()), 1e-4f);
    EXPECT_LT(Quat::Angle(rockets[0]->transform()->rotation(), bullet->transform()->rotation()), 0.01f);
    // The player is 90 degrees to the right, so the launch did not wait for the turret to come
    // round; the focus carries the aim.
    EXPECT_LT(TurretYaw(), 30);
    EXPECT_EQ(rockets[0]->focus(), player->position());
    // The template stays on the turret, unfired.
    EXPECT_EQ(bullet->transform()->parent(), turret->transform());
    EXPECT_TRUE(bullet->rigidbody()->isKinematic);
}

TEST_F(TankEnemyTest, TheTurretTurnsToThePlayerAndBackToWhatItWatchedBefore) {
    struct Case {
        bool watching;
        float restingYaw;
    };
    for (const Case& c : {Case{true, -45}, Case{false, 0}}) {
        Build(c.watching);
        StepSeconds(3, 0.1f);
        EXPECT_NEAR(TurretYaw(), c.restingYaw, 0.5f) << "watching " << c.watching;

        tank->FireTo(player, 5);
        // Just short of the launch at 5 seconds, by when the turret must have finished turning.
        StepSeconds(4.95f, 0.1f);
        // 90 degrees to the right of the hull, level with it.
        EXPECT_NEAR(TurretYaw(), 90, 0.5f) << "watching " << c.watching;
        // The turret stays on the player for about two seconds after the launch: at 4.95 + 1.9 =
        // 6.85 seconds the sequence still runs, at 7.05 it is over.
        StepSeconds(1.9f, 0.1f);
        EXPECT_EQ(turret->target.get(), player) << "watching " << c.watching;
        EXPECT_TRUE(tank->firing());
        StepSeconds(0.2f, 0.1f);
        EXPECT_EQ(turret->target.get(), c.watching ? watch : nullptr) << "watching " << c.watching;
        EXPECT_FALSE(tank->firing());
        // Removes this case's tank and player, so the next Build starts with a single set; the old
        // pointers are stale until then.
        engine->ClearScene();
    }
}

TEST_F(TankEnemyTest, OnlyARocketNearAPlayerMakesItFire) {
    Build();
    engine::GameObject* stone = Make("Stone");
    // Neither an object without a Rocket nor a null transform may start a sequence.
    tank->OnRocket(stone->transform());
    tank->OnRocket(nullptr);
    EXPECT_FALSE(tank->firing());

    // The player object stays in place and loses just its tag, which is enough to leave the tank
    // without a target.
    player->gameObject()->tag = "Untagged";
    tank->OnRocket(PassingRocket("Passing")->transform());
    EXPECT_FALSE(tank->firing());
    // Longer than the ten-second delay, so a sequence started by mistake would have launched by
    // now.
    StepSeconds(12, 0.5f);
    EXPECT_TRUE(Launched().empty());
    EXPECT_EQ(Heard("fire"), 0);
}

// While fire is held a passing rocket goes unanswered, also after the hold ends; once it ends
// the next rocket is answered again. A sequence already running when the hold begins still fires.
TEST_F(TankEnemyTest, HeldFireLeavesRocketsUnansweredUntilReleased) {
    Build();
    // The hold is static, so it outlasts this test's tank and must be released before the test
    // ends. The checks up to the release are EXPECTs, which let the test run on to it after a
    // failure.
    TankEnemy::HoldFire(true);
    tank->OnRocket(PassingRocket("Passing")->transform());
    EXPECT_FALSE(tank->firing());
    StepSeconds(12, 0.5f);
    EXPECT_TRUE(Launched().empty());

    TankEnemy::HoldFire(false);
    tank->OnRocket(PassingRocket("Second")->transform());
    EXPECT_TRUE(tank->firing());
    // Held again after the answer has begun; the launch due at ten seconds must still come.
    TankEnemy::HoldFire(true);
    StepSeconds(10.5f, 0.1f);
    TankEnemy::HoldFire(false);
    EXPECT_EQ(Launched().size(), 1u);
}

TEST_F(TankEnemyTest, ATankSwitchedOffMidSequenceForgetsItAndCanFireAgain) {
    Build();
    tank->FireTo(player, 10);
    StepSeconds(3, 0.1f);
    tank->gameObject()->SetActive(false);
    EXPECT_FALSE(tank->firing());
    EXPECT_EQ(turret->target.get(), watch);
    StepSeconds(10, 0.5f);
    tank->gameObject()->SetActive(true);
    // Seven seconds of the wait were left at the switch-off, so a sequence that was merely paused
    // would launch within these ten.
    StepSeconds(10, 0.5f);
    EXPECT_TRUE(Launched().empty());

    tank->FireTo(player, 1);
    EXPECT_TRUE(tank->firing());
    StepSeconds(1.5f, 0.1f);
    EXPECT_EQ(Launched().size(), 1u);
    // The signal is heard when a sequence starts, not at its launch: two calls to FireTo give two
    // notes, though one rocket left.
    EXPECT_EQ(Heard("fire"), 2);
}

TEST_F(TankEnemyTest, ADeadTankNeverLaunchesTheRocketItWasWaitingWith) {
    Build();
    tank->FireTo(player, 5);
    StepSeconds(2, 0.1f);
    Bomb* rocket = Make("PlayersRocket")->AddComponent<Bomb>();
    tank->OnBombDetonate(rocket, {});
    EXPECT_EQ(EnemyCounter::total(), 0);
    // Three seconds of the wait remained. From here on the test reads the turret and the template,
    // not the tank pointer, because a killed Enemy component is destroyed at the end of the frame.
    StepSeconds(10, 0.1f);
    EXPECT_TRUE(Launched().empty());
    // The wreck's turret goes back to what it watched, and keeps turning.
    EXPECT_EQ(turret->target.get(), watch);
}

TEST_F(TankEnemyTest, TellsTheDataWhenItComesIntoView) {
    Build();
    engine::RenderSystem* system = engine::RenderSystem::Install(*engine);
    engine::GameObject* eye = Make("Eye");
    eye->transform()->set_position({0, 2, -30});
    // Turned by 180 degrees, the camera at z = -30 looks away from the tank at the origin; at 0
    // degrees it faces it.
    eye->transform()->set_eulerAngles({0, 180, 0});
    eye->AddComponent<engine::Camera>();
    Step(3);
    EXPECT_EQ(Heard("visible"), 0);
    eye->transform()->set_eulerAngles({0, 0, 0});
    Step(3);
    // Three frames in view give one note, so the signal marks coming into view and is not repeated
    // per frame. The mesh seen is the hull's, on a child of the tank.
    EXPECT_EQ(Heard("visible"), 1);
    engine->RemoveModule(system);
}

}  // namespace
