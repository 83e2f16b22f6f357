#include "tests/game/game_fixture.h"
#include "engine/data/json.h"

#include "game/Scripts/Enemy/enemy.h"
#include "game/Scripts/Enemy/enemy_counter.h"
#include "game/Scripts/Enemy/soldier_figure.h"
#include "game/Scripts/Player/player.h"
#include "game/Scripts/game_controller.h"
#include "game/TutorialManager/tutorial.h"
#include "game/Scripts/Ptyr/bomb.h"

#include "engine/audio/audio_registration.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/data/scene_file.h"
#include "engine/math/quat.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_registration.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/content_path.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_registration.h"
#include "engine/render/particle_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Json;
using engine::LogLevel;
using engine::Vec3;

// Hears what a scene wires to it; the enemies' death signals say who died.
class EnemyWitness : public engine::Component {
public:
    std::vector<std::string>* heard = nullptr;
    void Note(const std::string& what) {
        if (heard) heard->push_back(what);
    }
    static void Register(engine::TypeBuilder<EnemyWitness>& t) {
        t.Name("EnemyWitness").EntryPoint("Note", &EnemyWitness::Note);
    }
};
CROSSWIRE_REGISTER(EnemyWitness)

// Half a second of silence as a 16-bit mono WAV file.
void WriteSilentWav(const std::filesystem::path& file) {
    constexpr uint32_t rate = 8000, samples = rate / 2, dataBytes = samples * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    const std::vector<char> silence(dataBytes, 0);
    out.write(silence.data(), dataBytes);
}

// A scene with a counter of three kinds and enemy units made from a description; the units'
// fields come from data as in the game, their death signals go to a witness.
class EnemyTest : public game_testing::GameFixture {
protected:
    EnemyTest() {
        engine::RegisterPhysicsTypes();
        engine::RegisterRenderTypes();
        engine::RegisterAudioTypes();
        // The fixtures, a folder for the sound this test writes, and the game's content for the
        // sound channels' templates.
        const auto sounds = dataDir / "sounds";
        std::filesystem::create_directories(sounds / "Enemy");
        WriteSilentWav(sounds / "Enemy" / "Boom.wav");
        std::vector<std::filesystem::path> roots = {game_testing::FixtureRoot(), sounds};
        for (const auto& root : engine::ContentPath::DefaultRoots()) roots.push_back(root);
        engine::Assets::SetRoots(roots);

        MakeCounter();
    }

    // The units count out as the scene goes, into the journal: the engine must go first.
    ~EnemyTest() override { engine.reset(); }

    // A counter of three kinds whose signals write into the journal as "total 2", "Tank 1".
    void MakeCounter() {
        const Json scene = {{"objects", Json::array({
            {{"name", "Counter"}, {"components", Json::array({{{"type", "EnemyCounter"},
                {"_enemyTypes", Json::array({{{"name", "Tank"}}, {{"name", "BTR"}}, {{"name", "Soldier"}}})}}})}},
        })}};
        counter = engine::SceneFile::Build(scene, "counter")[0]->GetComponent<EnemyCounter>();
        counter->onTotalChanged.AddListener([this](int n) { heard.push_back("total " + std::to_string(n)); });
        for (EnemyCounter::EnemyType& type : counter->_enemyTypes) {
            const std::string name = type.name;
            type.onCountChanged.AddListener([this, name](int n) { heard.push_back(name + " " + std::to_string(n)); });
        }
    }

    // A unit of the kind with a body, a blast collider, two visible parts and, when `dressed`,
    // the fire, explosion and sound of its death.
    Enemy* MakeUnit(const std::string& name, const std::string& kind, bool dressed = true, Json extra = Json::object()) {
        Json enemy = {{"type", "Enemy"},
                      {"enemyTag", kind},
                      {"bombTargetCollider", "/" + name},
                      {"rigidbody", "/" + name},
                      {"deadMaterial", "Enemy/Burnt"},
                      {"renderers", Json::array({"/" + name + "/Hull", "/" + name + "/Turret"})},
                      {"onDetonate", Json::array({{{"target", "/Witness"}, {"component", "EnemyWitness"}, {"call", "Note"},
                                                   {"value", name + " died"}}})}};
        if (dressed) {
            enemy["fire"] = "Enemy/Fire";
            enemy["explosion"] = "Enemy/Explosion";
            enemy["explosionClip"] = "Enemy/Boom";
        }
        enemy.update(extra);
        const Json part = {{"type", "MeshRenderer"}, {"mesh", {{"shape", "box"}, {"size", {2, 1, 3}}}}};
        // The file's references stay inside it, so each unit comes with a witness of its own.
        const Json scene = {{"objects", Json::array({
            {{"name", "Witness"}, {"components", Json::array({{{"type", "EnemyWitness"}}})}},
            {{"name", name},
             {"transform", {{"position", {5, 0, 40}}, {"rotation", {10, 30, 0}}}},
             {"components", Json::array({{{"type", "RigidBody"}, {"useGravity", false}}, {{"type", "BoxCollider"}}, enemy})},
             {"children", Json::array({{{"name", "Hull"}, {"components", Json::array({part})}},
                                       {{"name", "Turret"}, {"components", Json::array({part})}}})}},
        })}};
        auto roots = engine::SceneFile::Build(scene, "unit " + name);
        roots[0]->GetComponent<EnemyWitness>()->heard = &heard;
        return roots[1]->GetComponent<Enemy>();
    }

    Bomb* MakeBomb(bool tankBullet) {
        auto* bomb = Make(tankBullet ? "TankRocket" : "PlayerRocket")->AddComponent<Bomb>();
        bomb->isTankBullet = tankBullet;
        return bomb;
    }

    [[nodiscard]] std::vector<int> Counts() const {
        std::vector<int> out;
        for (const EnemyCounter::EnemyType& t : EnemyCounter::enemyTypes()) out.push_back(t.count());
        return out;
    }

    EnemyCounter* counter = nullptr;
    std::vector<std::string> heard;
};

// The children made under a unit at its death, by their template's name.
std::vector<engine::Transform*> ChildrenNamed(const engine::GameObject* unit, const std::string& name) {
    std::vector<engine::Transform*> out;
    for (engine::Transform* child : unit->transform()->children())
        if (child->gameObject()->name == name) out.push_back(child);
    return out;
}

TEST_F(EnemyTest, AKillCountsTheUnitOutInThatMomentAndLeavesAWreck) {
    Enemy* tank = MakeUnit("Tank1", "Tank");
    MakeUnit("Btr1", "BTR");
    engine::GameObject* unit = tank->gameObject();
    engine::Ref<engine::GameObject> wreck(unit);
    engine::Ref<Enemy> alive(tank);
    auto* body = unit->GetComponent<engine::RigidBody>();
    auto* collider = unit->GetComponent<engine::BoxCollider>();
    body->set_velocity({1, -2, 3});
    ASSERT_EQ(EnemyCounter::total(), 2);
    heard.clear();

    tank->OnBombDetonate(MakeBomb(false), {});

    // Told first, then counted out: total before kind, all in the same moment.
    EXPECT_EQ(heard, (std::vector<std::string>{"Tank1 died", "total 1", "Tank 0"}));
    EXPECT_EQ(Counts(), (std::vector<int>{0, 1, 0}));
    EXPECT_TRUE(tank->dead());
    EXPECT_FALSE(tank->isActiveAndEnabled());
    EXPECT_FALSE(collider->enabled());
    // Gravity is off here, so the hop is exactly the velocity plus explosionForce upward.
    EXPECT_EQ(body->velocity(), (Vec3{1, 98, 3}));
    const auto burnt = engine::Assets::Load<engine::Material>("Enemy/Burnt");
    for (const char* part : {"Hull", "Turret"})
        EXPECT_EQ(unit->transform()->Find(part)->gameObject()->GetComponent<engine::MeshRenderer>()->material(), burnt) << part;

    // Fire at the unit's pose; the explosion with its forward along the unit's up axis; the
    // sound attached to the unit, heard from 25 up to 800 units.
    const auto fires = ChildrenNamed(unit, "Fire");
    const auto explosions = ChildrenNamed(unit, "Explosion");
    ASSERT_EQ(fires.size(), 1u);
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_LT(Vec3::Distance(fires[0]->position(), unit->transform()->position()), 1e-4f);
    EXPECT_LT(engine::Quat::Angle(fires[0]->rotation(), unit->transform()->rotation()), 0.01f);
    EXPECT_LT(Vec3::Distance(explosions[0]->position(), unit->transform()->position()), 1e-4f);
    EXPECT_LT(Vec3::Angle(explosions[0]->forward(), unit->transform()->up()), 0.01f);
    const auto sounds = unit->GetComponentsInChildren<engine::AudioSource>();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]->clip, engine::Assets::Load<engine::AudioClip>("Enemy/Boom"));
    EXPECT_EQ(sounds[0]->minDistance, 25);
    EXPECT_EQ(sounds[0]->maxDistance, 800);
    EXPECT_EQ(sounds[0]->transform()->parent(), unit->transform());

    // The Enemy goes at the end of the frame; the wreck stays 30 seconds.
    Step();
    EXPECT_FALSE(alive);
    EXPECT_EQ(EnemyCounter::total(), 1);
    StepSeconds(29.5f, 0.25f);
    EXPECT_TRUE(wreck);
    StepSeconds(1, 0.25f);
    EXPECT_FALSE(wreck);
    EXPECT_EQ(Counts(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(EnemyTest, OnlyTheFirstBlastOfThePlayersRocketsCounts) {
    struct Case {
        const char* what;
        bool tankBullet;
        bool killedBefore;
    };
    for (const Case& c : {Case{"a tank's rocket", true, false}, Case{"a blast on the wreck", false, true},
                          Case{"a tank's rocket on the wreck", true, true}}) {
        Enemy* unit = MakeUnit("Unit", "Soldier");
        engine::GameObject* object = unit->gameObject();
        if (c.killedBefore) unit->OnBombDetonate(MakeBomb(false), {});
        const auto children = object->transform()->childCount();
        const Vec3 velocity = object->GetComponent<engine::RigidBody>()->velocity();
        const int total = EnemyCounter::total();
        heard.clear();

        unit->OnBombDetonate(MakeBomb(c.tankBullet), {});

        EXPECT_TRUE(heard.empty()) << c.what;
        EXPECT_EQ(EnemyCounter::total(), total) << c.what;
        EXPECT_EQ(object->transform()->childCount(), children) << c.what;
        EXPECT_EQ(object->GetComponent<engine::RigidBody>()->velocity(), velocity) << c.what;
        EXPECT_EQ(unit->dead(), c.killedBefore) << c.what;
        EXPECT_EQ(object->GetComponent<engine::BoxCollider>()->enabled(), !c.killedBefore) << c.what;
        EXPECT_EQ(unit->isActiveAndEnabled(), !c.killedBefore) << c.what;
        engine->DestroyImmediate(object);
    }
}

TEST_F(EnemyTest, AnUndressedUnitStillDiesWhole) {
    Enemy* unit = MakeUnit("Soldier1", "Soldier", false, {{"explosionForce", 4}, {"deadBodyLivetime", 2}});
    engine::Ref<engine::GameObject> wreck(unit->gameObject());
    heard.clear();
    unit->OnBombDetonate(MakeBomb(false), {});
    EXPECT_EQ(heard, (std::vector<std::string>{"Soldier1 died", "total 0", "Soldier 0"}));
    EXPECT_EQ(wreck->GetComponent<engine::RigidBody>()->velocity(), (Vec3{0, 4, 0}));
    // Only the two visible parts are below it: no effect, no sound.
    EXPECT_EQ(wreck->transform()->childCount(), 2);
    StepSeconds(1.5f, 0.25f);
    EXPECT_TRUE(wreck);
    StepSeconds(1, 0.25f);
    EXPECT_FALSE(wreck);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(EnemyTest, ActivationCountsInAndDeactivationCountsOut) {
    ExpectWarning("Enemy Drone not found in t:EnemyCounter");
    Enemy* tank = MakeUnit("Tank1", "Tank");
    Enemy* stranger = MakeUnit("Drone1", "Drone");
    EXPECT_EQ(heard, (std::vector<std::string>{"total 1", "Tank 1", "total 2"}));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

    heard.clear();
    tank->gameObject()->SetActive(false);
    stranger->gameObject()->SetActive(false);
    tank->gameObject()->SetActive(true);
    tank->set_enabled(false);
    EXPECT_EQ(heard, (std::vector<std::string>{"total 1", "Tank 0", "total 0", "total 1", "Tank 1", "total 0", "Tank 0"}));

    // A kind the counter does not list moves only the total, with the warning at every report.
    ASSERT_EQ(log.Count(LogLevel::Warning), 2u);
    for (const auto& entry : log.entries()) EXPECT_EQ(entry.message, "Enemy Drone not found in t:EnemyCounter");
}

TEST_F(EnemyTest, AUnitWithoutACounterIsLeftUncountedWithAWarning) {
    ExpectWarning("Enemy Tank activated while no EnemyCounter exists");
    ExpectWarning("Enemy Tank deactivated while no EnemyCounter exists");
    engine->DestroyImmediate(counter->gameObject());
    Enemy* tank = MakeUnit("Tank1", "Tank");
    tank->OnBombDetonate(MakeBomb(false), {});
    EXPECT_EQ(heard, (std::vector<std::string>{"Tank1 died"}));
    ASSERT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Enemy Tank activated while no EnemyCounter exists"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Enemy Tank deactivated while no EnemyCounter exists"));
}

// The road from a kill to the win, as the battlefield wires it: the counter's total goes to the
// game's win check, which wins at zero once the tutorial is done.
TEST_F(EnemyTest, TheLastKillWinsThroughTheWiredTotal) {
    Varnelo::TutorialManager::Tutorial::set_isComplete(true);
    const Json scene = {{"objects", Json::array({
        {{"name", "Game"}, {"components", Json::array({{{"type", "GameController"}}})}},
        {{"name", "Counter"}, {"components", Json::array({{{"type", "EnemyCounter"},
            {"_enemyTypes", Json::array({{{"name", "Tank"}}})},
            {"onTotalChanged", Json::array({{{"target", "/Game"}, {"component", "GameController"}, {"call", "WinCheck"},
                                             {"raised", true}}})}}})}},
    })}};
    auto* game = engine::SceneFile::Build(scene, "outcome")[0]->GetComponent<GameController>();
    int wins = 0;
    game->onWin.AddListener([&wins] { ++wins; });
    Enemy* first = MakeUnit("Tank1", "Tank");
    Enemy* second = MakeUnit("Tank2", "Tank");
    first->OnBombDetonate(MakeBomb(false), {});
    EXPECT_EQ(wins, 0);
    second->OnBombDetonate(MakeBomb(false), {});
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(EnemyCounter::total(), 0);
    Varnelo::TutorialManager::Tutorial::set_isComplete(false);
}

// A rocket dropped onto the ground between two units and the player, with a blast volume that
// holds all three; the blast goes through the real bomb, its volume and the physics.
class EnemyBlastTest : public EnemyTest {
protected:
    void DropRocket(bool tankBullet) {
        auto wire = [](const char* call) {
            return Json::array({{{"target", "/Rocket"}, {"component", "Bomb"}, {"call", call}, {"raised", true}}});
        };
        const Json scene = {{"objects", Json::array({
            {{"name", "Ground"}, {"transform", {{"position", {0, -0.5, 0}}}},
             {"components", Json::array({{{"type", "BoxCollider"}, {"size", {100, 1, 100}}}})}},
            {{"name", "Player"}, {"tag", "Player"}, {"transform", {{"position", {0, 1, -4}}}},
             {"components", Json::array({{{"type", "RigidBody"}, {"isKinematic", true}}, {{"type", "CapsuleCollider"}},
                                         {{"type", "Player"}}})}},
            {{"name", "Rocket"}, {"transform", {{"position", {0, 2, 0}}}},
             {"components", Json::array({{{"type", "RigidBody"}}, {{"type", "SphereCollider"}, {"radius", 0.2}},
                                         {{"type", "Bomb"}, {"isTankBullet", tankBullet}}})},
             {"children", Json::array({{{"name", "Blast"},
                 {"components", Json::array({{{"type", "SphereCollider"}, {"radius", 8}, {"isTrigger", true}},
                                             {{"type", "BombTrigger"}, {"onTriggerEnter", wire("OnTargetEnter")},
                                              {"onTriggerExit", wire("OnTargetExit")}}})}}})}},
        })}};
        auto roots = engine::SceneFile::Build(scene, "rocket");
        player = roots[1]->GetComponent<Player>();
        player->onDeath.AddListener([this] { heard.push_back("player died"); });
        rocket = roots[2];
    }

    // Steps until the rocket is gone, at most two seconds.
    void UntilTheBlast() {
        for (int i = 0; i < 100 && rocket; ++i) Step(1, 0.02f);
        ASSERT_FALSE(rocket) << "the rocket never went off";
    }

    engine::PhysicsWorld* world = engine::PhysicsWorld::Install(*engine, engine::PhysicsWorld::Settings{});
    engine::Ref<engine::GameObject> rocket;
    Player* player = nullptr;
};

TEST_F(EnemyBlastTest, ATanksRocketKillsOnlyThePlayerThePlayersRocketEveryoneInside) {
    ExpectError("has no taker");
    ExpectError("has no camera controller");
    struct Case {
        bool tankBullet;
        std::vector<std::string> heard;
        int total;
    };
    for (const Case& c : {Case{false, {"Tank1 died", "total 1", "Tank 0", "Btr1 died", "total 0", "BTR 0", "player died"}, 0},
                          Case{true, {"player died"}, 2}}) {
        Enemy* tank = MakeUnit("Tank1", "Tank");
        Enemy* btr = MakeUnit("Btr1", "BTR");
        tank->transform()->set_position({3, 0.5f, 0});
        btr->transform()->set_position({-3, 0.5f, 2});
        engine::Ref<Enemy> tankAlive(tank), btrAlive(btr);
        heard.clear();

        DropRocket(c.tankBullet);
        UntilTheBlast();
        Step();
        // The units are told in the order they entered the volume, which the physics decides.
        std::sort(heard.begin(), heard.end());
        std::vector<std::string> expected = c.heard;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(heard, expected) << "tank bullet " << c.tankBullet;
        EXPECT_EQ(EnemyCounter::total(), c.total) << "tank bullet " << c.tankBullet;
        EXPECT_EQ(static_cast<bool>(tankAlive), c.tankBullet);
        EXPECT_EQ(static_cast<bool>(btrAlive), c.tankBullet);
        // The counter goes with the scene; the next case starts from a fresh one.
        engine->ClearScene();
        MakeCounter();
    }
    // The bare player only notes the parts of its scene that this one leaves out.
    for (const std::string& e : log.Errors())
        EXPECT_TRUE(e.find("has no taker") != std::string::npos || e.find("has no camera controller") != std::string::npos) << e;
}

}  // namespace

// The shipped soldier's figure: its parts' meshes show standing, walking while it moves and
// lying once it is killed, while the parts' objects never move, so nothing played changes.
class SoldierFigureTest : public EnemyTest {
protected:
    // The shipped physics settings name the soldier's layer.
    SoldierFigureTest() { engine::PhysicsWorld::Install(*engine); }

    engine::GameObject* MakeSoldier(bool kneeling) {
        auto prefab = engine::Assets::Load<engine::Prefab>("Prefabs/Soldier");
        EXPECT_TRUE(prefab);
        if (!prefab) return nullptr;
        engine::GameObject* soldier = engine::Instantiate(*prefab, {kneeling ? 3.0f : 0.0f, 0, 20}, engine::Quat::identity());
        soldier->GetComponent<engine::RigidBody>()->isKinematic = true;
        soldier->GetComponent<SoldierFigure>()->kneeling = kneeling;
        return soldier;
    }

    // The top of the drawn figure over the ground.
    static float Top(const engine::GameObject* soldier) {
        float top = 0;
        for (const engine::MeshRenderer* r : soldier->GetComponentsInChildren<engine::MeshRenderer>())
            top = std::max(top, r->bounds().max().y - soldier->transform()->position().y);
        return top;
    }

    struct Pose {
        Vec3 position;
        engine::Quat rotation;
    };
    static std::vector<Pose> PartPoses(const engine::GameObject* soldier) {
        std::vector<Pose> out;
        for (const engine::Transform* child : soldier->transform()->children())
            out.push_back({child->localPosition(), child->localRotation()});
        return out;
    }
};

TEST_F(SoldierFigureTest, TheShippedSoldierStandsWalksWhileMovedAndLiesOnceKilled) {
    engine::GameObject* soldier = MakeSoldier(false);
    ASSERT_TRUE(soldier);
    auto* figure = soldier->GetComponent<SoldierFigure>();
    const std::vector<Pose> parts = PartPoses(soldier);
    Step();
    EXPECT_EQ(figure->poseShown(), 0);
    EXPECT_GT(Top(soldier), 1.7f);
    EXPECT_LT(Top(soldier), 1.95f);

    // Three metres a second: a stride of steps, each one a walking pose.
    std::set<int> steps;
    for (int i = 0; i < 40; ++i) {
        soldier->transform()->set_position(soldier->transform()->position() + Vec3{0, 0, 0.05f});
        Step();
        steps.insert(figure->poseShown());
    }
    EXPECT_GE(steps.size(), 4u);
    EXPECT_GE(*steps.begin(), 1);
    EXPECT_LE(*steps.rbegin(), figure->walkFrames());
    // Standing still again, and a fall (hopping up, say) is no walk.
    Step();
    EXPECT_EQ(figure->poseShown(), 0);
    soldier->transform()->set_position(soldier->transform()->position() + Vec3{0, 0.2f, 0});
    Step();
    EXPECT_EQ(figure->poseShown(), 0);

    // The kill wires the fall through the unit's death signal.
    soldier->GetComponent<Enemy>()->OnBombDetonate(MakeBomb(false), {});
    Step();
    EXPECT_GT(figure->poseShown(), figure->walkFrames());
    const int falling = figure->poseShown();
    StepSeconds(1.5f);
    EXPECT_GT(figure->poseShown(), falling);
    EXPECT_LT(Top(soldier), 0.6f);

    // The death's fire, blast and sound come after the parts.
    const std::vector<Pose> after = PartPoses(soldier);
    ASSERT_GE(after.size(), parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(after[i].position, parts[i].position) << "part " << i;
        EXPECT_TRUE(after[i].rotation == parts[i].rotation) << "part " << i;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(SoldierFigureTest, AKneelingSoldierIsLowerAndSharesItsMeshesWithTheOthers) {
    engine::GameObject* standing = MakeSoldier(false);
    engine::GameObject* kneeling = MakeSoldier(true);
    engine::GameObject* another = MakeSoldier(true);
    ASSERT_TRUE(standing && kneeling && another);
    Step();
    EXPECT_LT(Top(kneeling), Top(standing) - 0.3f);
    EXPECT_GT(Top(kneeling), 1.0f);
    // Equal poses draw the same meshes, so soldiers batch into the same calls.
    const auto head = [](const engine::GameObject* s) { return s->transform()->Find("Head")->gameObject()->GetComponent<engine::MeshRenderer>()->mesh; };
    EXPECT_EQ(head(kneeling), head(another));
    EXPECT_NE(head(kneeling), head(standing));
}
