/*
 * Checks where, how often and in what order a Spawner copies a template over the child points of a
 * holder. The probe on the template is copied with it and reports to global pointers, which the
 * fixture aims at its own vectors for the length of one test. A typical test adds points, gives
 * the holder to set_transform, makes a template, runs InstantiateInChildrens and finds the copies
 * by name. The later tests cover onStart, raised once or after repeated real-time delays, and a
 * scene that configures and runs a spawner through that event.
 */
#include "tests/game/game_fixture.h"

#include "game/Scripts/Spawner/i_spawned.h"
#include "game/Scripts/Spawner/spawner.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/data/json.h"
#include "engine/data/registry.h"
#include "engine/data/scene_file.h"
#include "engine/math/vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Json;
using engine::Vec3;

// What the spawned copies went through, in order, shared by every copy of a test.
std::vector<std::string>* gSpawnJournal = nullptr;
// A global because the spawner makes the copies, so a test has no chance to hand each one a
// vector. Null outside a test, which the probe checks before writing.
std::vector<SpawnData>* gSpawnData = nullptr;

// A copy that notes when it hears OnSpawn and its own lifecycle, with the spawn point's name.
class SpawnProbe : public engine::Component, public ISpawned {
public:
    // Carried over to the copies, so journal entries start with the template's label. Registered
    // as a field so that scene data can set it too.
    std::string label = "probe";
    void OnSpawn(SpawnData data) override {
        const engine::Transform* point = data.spawnpoint.get();
        // The suffix changes the entry if the copy was already created, so a late OnSpawn fails
        // the journal comparison by its text as well as by its place.
        Note("Spawn@" + (point ? point->name() : std::string("none")) + (created() ? " after creation" : ""));
        if (gSpawnData) gSpawnData->push_back(data);
    }
    void OnCreate() override { Note("Create"); }
    void OnActivate() override { Note("Activate"); }
    static void Register(engine::TypeBuilder<SpawnProbe>& t) { t.Name("SpawnProbe").Field("label", &SpawnProbe::label); }

private:
    void Note(const std::string& what) {
        if (gSpawnJournal) gSpawnJournal->push_back(label + "." + what);
    }
};
// Lets the scene test create the probe from its type name.
CROSSWIRE_REGISTER(SpawnProbe)

// A spawner over a holder of spawn points and a template; copies go to the scene root unless a
// test gives them a parent.
class SpawnerTest : public game_testing::GameFixture {
protected:
    // The fixed seed makes the random directions and chance results repeat from run to run.
    SpawnerTest() {
        gSpawnJournal = &journal;
        gSpawnData = &spawned;
        engine::Random::Seed(17);
        spawner = Make("Spawner")->AddComponent<Spawner>();
        holder = Make("Points");
    }
    ~SpawnerTest() override {
        // The engine and its objects go first, while the vectors still exist, and the globals are
        // cleared after that. Otherwise a probe still alive could write through a dangling
        // pointer.
        engine.reset();
        gSpawnJournal = nullptr;
        gSpawnData = nullptr;
    }

    // Points become children of the holder in call order, the order in which the tests expect them
    // to be visited.
    engine::Transform* Point(const std::string& name, Vec3 at) {
        engine::GameObject* p = Make(name, holder);
        p->transform()->set_position(at);
        return p->transform();
    }

    engine::GameObject* Template(bool active) {
        engine::GameObject* t = Make("Unit", nullptr, active);
        t->AddComponent<SpawnProbe>()->label = "template";
        // Making the template can itself note a creation and an activation; clearing leaves only
        // what the copies report.
        journal.clear();
        return t;
    }

    // The copies made from `original`: objects named like it other than it.
    std::vector<engine::GameObject*> Copies(const engine::GameObject* original) const {
        // Relies on a copy keeping the template's name and on nothing else in the test sharing it.
        // A template left over from an earlier round would be counted as a copy.
        std::vector<engine::GameObject*> out;
        for (engine::GameObject* o : engine->objects())
            if (o != original && o->name == original->name) out.push_back(o);
        return out;
    }

    std::vector<SpawnData> spawned;
    Spawner* spawner = nullptr;
    engine::GameObject* holder = nullptr;
};

// One setup of the spawner's offset fields with the displacement it should give. With no spread
// there is no direction to move in, so away is 0 whatever the distance.
struct OffsetCase {
    const char* what;
    Vec3 spread;
    float distance;
    Vec3 offset;
    // Expected distance from point + offset, and whether the copy may leave the horizontal plane.
    float away;
    bool vertical;
};

TEST_F(SpawnerTest, CopiesStandTheChosenDistanceFromTheirPointInTheSpreadsDirections) {
    // The spread gives the direction and distance alone the length: {0.01, 0, 0.01} with distance
    // 7 still lands 7 away. For the point {-40, 2, 5} and offset {0, 10, 0}, the copy must be 3
    // from {-40, 12, 5} and stay at height 12.
    const OffsetCase cases[] = {
        {"horizontal spread", {5, 0, 5}, 3, {0, 0, 0}, 3, false},
        {"horizontal spread above an offset", {5, 0, 5}, 3, {0, 10, 0}, 3, false},
        {"size of the spread does not matter", {0.01f, 0, 0.01f}, 7, {1, 0, 0}, 7, false},
        {"no spread, whatever the distance", {0, 0, 0}, 50, {2, 1, -3}, 0, false},
        {"spread on every axis", {1, 1, 1}, 2, {0, 0, 0}, 2, true},
    };
    const Vec3 at[] = {{10, 0, 10}, {-40, 2, 5}, {0, 0, -70}};
    for (int i = 0; i < 3; ++i) Point("P" + std::to_string(i), at[i]);
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject* original = Template(true);
        spawner->randomRangeOffset = c.spread;
        spawner->distance = c.distance;
        spawner->offset = c.offset;
        spawner->set_transform(holder->transform());
        // No chance is set, so the default must spawn at every point for the count of 3 to hold.
        spawner->InstantiateInChildrens(original);
        const auto copies = Copies(original);
        ASSERT_EQ(copies.size(), 3u);
        bool leftThePlane = false;
        for (size_t k = 0; k < copies.size(); ++k) {
            // Pairs the k-th copy with the k-th point, which relies on points being visited in
            // child order and on the engine listing objects in creation order.
            const Vec3 d = copies[k]->transform()->position() - (at[k] + c.offset);
            EXPECT_NEAR(d.magnitude(), c.away, 1e-4f);
            if (!c.vertical) {
                EXPECT_FLOAT_EQ(d.y, 0);
            }
            // Collected over the three copies, because a single random direction may happen to lie
            // almost flat.
            leftThePlane |= std::fabs(d.y) > 1e-3f;
        }
        if (c.vertical) {
            EXPECT_TRUE(leftThePlane);
        }
        // Both the copies and the template go, since the next round uses the same name and would
        // count them.
        for (engine::GameObject* o : copies) engine::DestroyImmediate(o);
        engine::DestroyImmediate(original);
    }
}

TEST_F(SpawnerTest, ACopyTakesItsPointsRotationAndTheGivenParent) {
    engine::Transform* p = Point("P", {1, 2, 3});
    p->set_rotation(engine::Quat::Euler(0, 90, 0));
    engine::GameObject* parent = Make("Reinforcements");
    spawner->set_transform(holder->transform());
    spawner->set_parent(parent->transform());
    engine::GameObject* original = Template(true);
    spawner->InstantiateInChildrens(original);
    ASSERT_EQ(parent->transform()->childCount(), 1);
    engine::Transform* copy = parent->transform()->GetChild(0);
    // The offset fields are left alone, so their defaults must put the copy right on its point.
    EXPECT_NEAR(Vec3::Distance(copy->position(), {1, 2, 3}), 0, 1e-4f);
    // A yaw of 90 degrees turns forward from +Z to +X.
    EXPECT_LT(Vec3::Distance(copy->forward(), Vec3{1, 0, 0}), 1e-4f);
}

TEST_F(SpawnerTest, ChanceDecidesForEachPointAndZeroNeverOneAlwaysSpawns) {
    for (int i = 0; i < 40; ++i) Point("P" + std::to_string(i), {float(i), 0, 0});
    spawner->set_transform(holder->transform());
    struct Case {
        float chance;
        // Chances below 0 and above 1 act like 0 and 1. At 0.5, 20 of the 40 points are expected
        // with a standard deviation of about 3.2, so 8 to 32 leaves a wide margin.
        size_t min, max;
    } const cases[] = {{0, 0, 0}, {-1, 0, 0}, {1, 40, 40}, {2, 40, 40}, {0.5f, 8, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chance);
        engine::GameObject* original = Template(true);
        spawner->set_chance(c.chance);
        spawner->InstantiateInChildrens(original);
        const auto copies = Copies(original);
        EXPECT_GE(copies.size(), c.min);
        EXPECT_LE(copies.size(), c.max);
        for (engine::GameObject* o : copies) engine::DestroyImmediate(o);
        engine::DestroyImmediate(original);
    }
}

TEST_F(SpawnerTest, ChanceOneDrawsNoNumberButAnyOtherChanceDrawsOnePerPoint) {
    // The draws a pass took are counted by finding the source's next number again in a fresh
    // run of the same seed; the offset's draws are the same for both chances.
    for (int i = 0; i < 4; ++i) Point("P" + std::to_string(i), {float(i), 0, 0});
    spawner->set_transform(holder->transform());
    // Returns how many random numbers one pass used. If it took 4, the value read afterwards is
    // the fifth of the seed; the replay rejects four values, meets the fifth and stops at draws =
    // 4. The cap of 100 ends the search if no match turns up.
    auto drawsOf = [&](float chance) {
        engine::GameObject* original = Template(true);
        spawner->set_chance(chance);
        // Seeded after the template is made, so its setup cannot shift the count.
        engine::Random::Seed(5);
        spawner->InstantiateInChildrens(original);
        const float next = engine::Random::Value();
        engine::Random::Seed(5);
        int draws = 0;
        while (engine::Random::Value() != next && draws < 100) ++draws;
        for (engine::GameObject* o : Copies(original)) engine::DestroyImmediate(o);
        engine::DestroyImmediate(original);
        return draws;
    };
    const int always = drawsOf(1);
    // Just under 1, so each point still draws but is all but certain to spawn. The difference of 4
    // is then one chance draw for each of the 4 points.
    const int nearly = drawsOf(0.999999f);
    EXPECT_EQ(nearly - always, 4);
}

TEST_F(SpawnerTest, OnSpawnComesBeforeTheCopysCreationAndActivationWithItsOwnPoint) {
    Point("North", {0, 0, 50});
    Point("South", {0, 0, -50});
    spawner->set_transform(holder->transform());
    // Both kinds of template must give the same journal: a copy of an active one may not wake
    // before OnSpawn, and a copy of an inactive one must still be switched on.
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active template" : "inactive template");
        engine::GameObject* original = Template(active);
        // Template clears the journal but not this list, which would otherwise keep the data of
        // the previous round.
        spawned.clear();
        spawner->InstantiateInChildrens(original);
        EXPECT_EQ(journal, (std::vector<std::string>{"template.Spawn@North", "template.Create", "template.Activate",
                                                     "template.Spawn@South", "template.Create", "template.Activate"}));
        ASSERT_EQ(spawned.size(), 2u);
        EXPECT_EQ(spawned[0].spawner.get(), spawner);
        EXPECT_EQ(spawned[1].spawner.get(), spawner);
        for (engine::GameObject* o : Copies(original)) {
            EXPECT_TRUE(o->activeInHierarchy());
            engine::DestroyImmediate(o);
        }
        engine::DestroyImmediate(original);
    }
}

TEST_F(SpawnerTest, InstantiateSpawnsOnceAtTheSpawnersPointWhateverTheChance) {
    engine::Transform* single = Make("Single")->transform();
    single->set_position({5, 0, 5});
    // Here the spawner's transform is itself the point, not a holder of points.
    spawner->set_transform(single);
    spawner->set_chance(0);
    engine::GameObject* original = Template(false);
    spawner->Instantiate(original);
    const auto copies = Copies(original);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(journal.front(), "template.Spawn@Single");
    EXPECT_NEAR(Vec3::Distance(copies[0]->transform()->position(), {5, 0, 5}), 0, 1e-4f);
}

TEST_F(SpawnerTest, NoTemplateNoHolderOrAHolderWithoutChildrenSpawnsNothing) {
    engine::GameObject* original = Template(true);
    // No transform has been set yet, so both calls lack a place to spawn; next comes a holder
    // without children, and then a null template.
    spawner->InstantiateInChildrens(original);
    spawner->Instantiate(original);
    spawner->set_transform(holder->transform());
    spawner->InstantiateInChildrens(original);
    spawner->InstantiateInChildrens(nullptr);
    spawner->Instantiate(nullptr);
    EXPECT_TRUE(Copies(original).empty());
    EXPECT_TRUE(journal.empty());
}

TEST_F(SpawnerTest, CopiesParentedUnderTheHolderDoNotBecomePointsOfTheSamePass) {
    for (int i = 0; i < 3; ++i) Point("P" + std::to_string(i), {float(i) * 10, 0, 0});
    spawner->set_transform(holder->transform());
    spawner->set_parent(holder->transform());
    engine::GameObject* original = Template(true);
    spawner->InstantiateInChildrens(original);
    EXPECT_EQ(Copies(original).size(), 3u);
    // 3 points and 3 copies. A pass that walked the growing child list would also treat the new
    // copies as points.
    EXPECT_EQ(holder->transform()->childCount(), 6);
}

TEST_F(SpawnerTest, WithoutDelaysOnStartIsRaisedOnceAtStartAndAgainOnRequest) {
    int raised = 0;
    spawner->onStart.AddListener([&] { ++raised; });
    Step(3);
    EXPECT_EQ(raised, 1);
    spawner->Start();
    EXPECT_EQ(raised, 2);
}

TEST_F(SpawnerTest, DelaysRunInRealTimeAlsoWhileTheGameIsPausedAndEndWithDeactivation) {
    engine::GameObject* o = MakeInactive("Delayed");
    auto* delayed = o->AddComponent<Spawner>();
    delayed->delayedCall = true;
    // Equal bounds fix the delay at 10 s, so the times can be predicted.
    delayed->minDelay = delayed->maxDelay = 10;
    std::vector<double> at;
    delayed->onStart.AddListener([&] { at.push_back(engine->unscaledTime()); });
    o->SetActive(true);
    // Scaled time stands still from here on, so only a wait on unscaled time can end.
    engine->set_timeScale(0);
    StepSeconds(35, 0.1f);
    // 35 s hold calls at 10, 20 and 30 s. The tolerance of 0.15 allows for the 0.1 s step.
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0], 10, 0.15);
    EXPECT_NEAR(at[1], 20, 0.15);
    EXPECT_NEAR(at[2], 30, 0.15);

    // Switched off mid-wait: nothing follows; switched on again, a fresh wait begins.
    StepSeconds(3, 0.1f);
    // About 38 s in, with some 2 s of the fourth wait left. A wait that was merely resumed later
    // would end after those 2 s instead of a full 10.
    o->SetActive(false);
    StepSeconds(20, 0.1f);
    EXPECT_EQ(at.size(), 3u);
    const double back = engine->unscaledTime();
    o->SetActive(true);
    StepSeconds(10.5f, 0.1f);
    ASSERT_EQ(at.size(), 4u);
    EXPECT_NEAR(at[3] - back, 10, 0.15);

    // Disabling only the component ends the delays too.
    delayed->set_enabled(false);
    // Long enough for two more calls if the wait were still running.
    StepSeconds(25, 0.1f);
    EXPECT_EQ(at.size(), 4u);
}

TEST_F(SpawnerTest, ReversedDelayBoundsStillGiveDelaysBetweenThem) {
    engine::GameObject* o = MakeInactive("Delayed");
    auto* delayed = o->AddComponent<Spawner>();
    delayed->delayedCall = true;
    // The lower bound is above the upper one on purpose; delays must still fall between 4 and 8 s.
    delayed->minDelay = 8;
    delayed->maxDelay = 4;
    std::vector<double> at;
    delayed->onStart.AddListener([&] { at.push_back(engine->unscaledTime()); });
    o->SetActive(true);
    StepSeconds(60, 0.1f);
    // Even at the longest delay of 8 s, 60 s hold 7 calls.
    ASSERT_GE(at.size(), 7u);
    for (size_t i = 0; i < at.size(); ++i) {
        // The first gap counts from 0, as no time has been stepped before the spawner is switched
        // on. The limits below allow for the 0.1 s step.
        const double gap = at[i] - (i ? at[i - 1] : 0);
        EXPECT_GE(gap, 3.9);
        EXPECT_LE(gap, 8.2);
    }
}

TEST_F(SpawnerTest, ASceneWiresPointsChanceAndTemplateThroughOnStart) {
    // The onStart calls must run in the order listed: the setters first, then
    // InstantiateInChildrens, which uses what they set. The fixture also has an object named
    // Points, but without children, so "/Points" must find the scene's own for anything to spawn.
    const Json scene = {{"objects", Json::array({
        {{"name", "Unit"}, {"active", false}, {"components", Json::array({{{"type", "SpawnProbe"}, {"label", "unit"}}})}},
        {{"name", "Points"}, {"children", Json::array({{{"name", "A"}, {"transform", {{"position", {0, 0, 10}}}}},
                                                       {{"name", "B"}, {"transform", {{"position", {0, 0, 20}}}}}})}},
        {{"name", "Here"}},
        {{"name", "Spawner"}, {"components", Json::array({{{"type", "Spawner"}, {"onStart", Json::array({
            {{"target", "/Spawner"}, {"component", "Spawner"}, {"call", "set_chance"}, {"value", 1}},
            {{"target", "/Spawner"}, {"component", "Spawner"}, {"call", "set_transform"}, {"value", "/Points"}},
            {{"target", "/Spawner"}, {"component", "Spawner"}, {"call", "set_parent"}, {"value", "/Here"}},
            {{"target", "/Spawner"}, {"component", "Spawner"}, {"call", "InstantiateInChildrens"}, {"value", "/Unit"}}})}}})}},
    })}};
    auto roots = engine::SceneFile::Build(scene, "spawning");
    Step(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"unit.Spawn@A", "unit.Create", "unit.Activate", "unit.Spawn@B", "unit.Create",
                                                 "unit.Activate"}));
    // Roots follow the order of the scene's objects: 0 is Unit, 2 is Here.
    EXPECT_EQ(roots[2]->transform()->childCount(), 2);
    // Spawning activates the copies, while the template itself stays off.
    EXPECT_FALSE(roots[0]->activeSelf());
}

}  // namespace
