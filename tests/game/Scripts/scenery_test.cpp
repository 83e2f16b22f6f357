/*
 * Checks the small components that dress a map: scattering props over the ground, turning an
 * object every frame, raising an event at intervals and passing animation events on to wired
 * calls. The fixture installs the runtime and seeds the random generator; the scatter tests then
 * build a group above a flat collider, run it and read the children's transforms. The other tests
 * step frames or seconds and look at the resulting rotation or count what was raised, with a
 * witness component noting the calls that scene data wires to it.
 */
#include "tests/game/game_fixture.h"

#include "game/Mediation/delayed_invoke.h"
#include "game/Scripts/animator_event_handler.h"
#include "game/Scripts/random_scale_and_rotation_y.h"
#include "game/Scripts/rotation.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/error.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/data/asset.h"
#include "engine/data/json.h"
#include "engine/data/registry.h"
#include "engine/data/scene_file.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/physics/collider.h"
#include "engine/runtime/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Json;
using engine::Vec3;

// A ray sent on from inside a prop it passed through meets the ground a few millimetres off.
constexpr float kOnGround = 1e-2f;

// Notes what the scene wires to it.
class SceneryWitness : public engine::Component {
public:
    // Points at a list the test owns. It has to be set before the calls arrive, since with null
    // they are dropped.
    std::vector<std::string>* heard = nullptr;
    void Note(const std::string& what) {
        if (heard) heard->push_back(what);
    }
    // Scene data finds the component and its call by these two strings, so they must match the
    // ones in the wired JSON.
    static void Register(engine::TypeBuilder<SceneryWitness>& t) {
        t.Name("SceneryWitness").EntryPoint("Note", &SceneryWitness::Note);
    }
};
CROSSWIRE_REGISTER(SceneryWitness)

class SceneryTest : public game_testing::GameFixture {
protected:
    SceneryTest() {
        modules = engine::Runtime::Install(*engine, {});
        // A fixed seed repeats the same draws on each run, so a check on the spread of random
        // values does not pass one time and fail the next.
        engine::Random::Seed(11);
    }

    // A group of props 50 up, over a ground whose top is at `groundTop` inside x, z in [-100, 100].
    RandomScaleAndRotationY* Group(int props, float groundTop = 2) {
        engine::GameObject* ground = Make("Ground");
        ground->transform()->set_position({0, groundTop - 0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->size = {200, 1, 200};
        engine::GameObject* group = Make("Props");
        group->transform()->set_position({10, 50, -20});
        for (int i = 0; i < props; ++i) {
            engine::GameObject* p = Make("Rock", group);
            // Props carry colliders of their own; the ray must still find the ground below.
            p->AddComponent<engine::SphereCollider>()->radius = 0.5f;
        }
        return group->AddComponent<RandomScaleAndRotationY>();
    }

    engine::RuntimeModules modules;
};

TEST_F(SceneryTest, ScatteredPropsLieInsideTheRectangleOnTheGroundWithScalesAndYawsInRange) {
    RandomScaleAndRotationY* group = Group(60);
    // Sizes are half extents: around the group at x 10, z -20 the props may lie at x -20 to 40 and
    // z -35 to -5. Scales run over 1.2 plus or minus 0.4, so 0.8 to 1.6.
    group->size = {30, 15};
    group->scaleBase = 1.2f;
    group->scaleOffset = 0.4f;
    group->rotationOffset = {0, 180, 0};
    group->RandomSpray();
    group->Invoke();
    float lowestScale = 10, highestScale = 0, widestYaw = 0;
    for (engine::Transform* prop : group->transform()->children()) {
        const Vec3 p = prop->position();
        EXPECT_LE(std::fabs(p.x - 10), 30.0f);
        EXPECT_LE(std::fabs(p.z + 20), 15.0f);
        EXPECT_NEAR(p.y, 2, kOnGround) << "on the ground";
        const float k = prop->localScale().x;
        EXPECT_FLOAT_EQ(prop->localScale().y, k);
        EXPECT_FLOAT_EQ(prop->localScale().z, k);
        EXPECT_GE(k, 0.8f - 1e-5f);
        EXPECT_LE(k, 1.6f + 1e-5f);
        lowestScale = std::min(lowestScale, k);
        highestScale = std::max(highestScale, k);
        // Yaw only: the up axis stays up.
        EXPECT_NEAR(prop->up().y, 1, 1e-4f);
        // DeltaAngle folds the yaw into -180 to 180, so a turn read as 350 counts as 10 and not as
        // a wide one.
        widestYaw = std::max(widestYaw, std::fabs(engine::Mathf::DeltaAngle(0, prop->eulerAngles().y)));
    }
    // The limits in the loop would also hold if every prop got the same scale and yaw; these three
    // ask for a real spread.
    EXPECT_LT(lowestScale, 1.0f);
    EXPECT_GT(highestScale, 1.4f);
    EXPECT_GT(widestYaw, 150.0f);
}

TEST_F(SceneryTest, WithoutAScaleOffsetEveryPropHasTheBaseScale) {
    RandomScaleAndRotationY* group = Group(10);
    group->scaleBase = 0.7f;
    group->Invoke();
    for (engine::Transform* prop : group->transform()->children()) EXPECT_FLOAT_EQ(prop->localScale().x, 0.7f);
}

TEST_F(SceneryTest, APropAboveEmptySpaceStaysWhereItIs) {
    RandomScaleAndRotationY* group = Group(3);
    group->size = {30, 15};
    group->RandomSpray();
    engine::Transform* stray = group->transform()->GetChild(1);
    // The ground ends at 100 in x and z, so a ray down from 500 meets nothing. The move comes
    // after RandomSpray, so that the spray does not undo it, and before Invoke, which must leave
    // the prop alone.
    stray->set_position({500, 50, 500});
    group->Invoke();
    EXPECT_LT(Vec3::Distance(stray->position(), {500, 50, 500}), 1e-4f);
    EXPECT_NEAR(group->transform()->GetChild(0)->position().y, 2, 1e-3f);
}

// Where each copy of a counted scatter lies and what it is, in child order.
std::vector<std::pair<std::string, Vec3>> Layout(const RandomScaleAndRotationY& group) {
    std::vector<std::pair<std::string, Vec3>> out;
    for (engine::Transform* prop : group.transform()->children())
        out.emplace_back(prop->gameObject()->name, prop->position());
    return out;
}

TEST_F(SceneryTest, ACountedScatterMakesItsCopiesFromThePrefabsTheSameWayForTheSameSeedWhateverTheRunsSeed) {
    UseContent({});
    // Plays one map start: seeds the run, builds a fresh group and lets a frame scatter it. `seed`
    // belongs to the group and `runSeed` to the shared generator, which keeps their effects apart.
    auto scattered = [&](int seed, uint64_t runSeed) {
        engine::Random::Seed(runSeed);
        RandomScaleAndRotationY* group = Group(0);
        group->size = {30, 15};
        group->rotationOffset = {0, 180, 0};
        group->prefabs = {engine::Assets::Load<engine::Prefab>("Prefabs/Rock"),
                          engine::Assets::Load<engine::Prefab>("Prefabs/Bush")};
        group->count = 40;
        group->seed = seed;
        Step(1);  // the map's start scatters
        auto layout = Layout(*group);
        // The old group and ground have to go before the next call, or Find could return the
        // earlier Ground and two scatters would stand in the same place.
        for (engine::GameObject* o : {group->gameObject(), engine::GameObject::Find("Ground")}) engine::DestroyImmediate(o);
        return layout;
    };
    const auto first = scattered(5, 1);
    ASSERT_EQ(first.size(), 40u);
    bool rock = false, bush = false;
    for (const auto& [name, p] : first) {
        rock |= name == "Rock";
        bush |= name == "Bush";
        EXPECT_TRUE(name == "Rock" || name == "Bush") << name;
        EXPECT_LE(std::fabs(p.x - 10), 30.0f);
        EXPECT_LE(std::fabs(p.z + 20), 15.0f);
        EXPECT_NEAR(p.y, 2, kOnGround) << "on the ground";
    }
    EXPECT_TRUE(rock && bush) << "copies of both prefabs";
    EXPECT_EQ(scattered(5, 987), first) << "another run seed, the same map";
    EXPECT_NE(scattered(6, 1), first) << "another scatter seed, another layout";
}

TEST_F(SceneryTest, ACountedScatterMakesItsCopiesOnceAndRefusesACountWithNothingToCopy) {
    UseContent({});
    RandomScaleAndRotationY* group = Group(0);
    group->prefabs = {engine::Assets::Load<engine::Prefab>("Prefabs/Rock")};
    group->count = 7;
    group->Scatter();
    // The second call must add nothing: 7 children, not 14.
    group->Scatter();
    EXPECT_EQ(group->transform()->childCount(), 7);

    RandomScaleAndRotationY* empty = Group(0);
    empty->count = 3;
    EXPECT_THROW(empty->Scatter(), engine::Error) << "a count of props with no prefab is broken data";
}

// Thirty frames last 0.5 s at one length and 1 s at the other, yet both must give 30 * 1 = 30
// degrees. An offset scaled by frame time would give two different angles.
TEST_F(SceneryTest, RotationTurnsByItsOffsetEveryFrameWhateverTheFrameLength) {
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f}) {
        SCOPED_TRACE(dt);
        engine::GameObject* o = Make("Spinner");
        o->AddComponent<Rotation>()->offset = {0, 1, 0};
        Step(30, dt);
        EXPECT_NEAR(o->transform()->localEulerAngles().y, 30, 1e-2f);
        // About its own axes: a tilted object turns about its tilted up axis.
        engine::DestroyImmediate(o);
    }
    engine::GameObject* tilted = Make("Tilted");
    // Rolled by 90 degrees, the object has its up axis along world x while its forward stays on z.
    // A turn about world up would also swing forward by 10 * 2 = 20 degrees, but it would carry
    // the up axis along, so the check on the axis is what tells the two apart.
    tilted->transform()->set_localRotation(engine::Quat::Euler(0, 0, 90));
    tilted->AddComponent<Rotation>()->offset = {0, 2, 0};
    const Vec3 axis = tilted->transform()->up();
    Step(10);
    EXPECT_LT(Vec3::Distance(tilted->transform()->up(), axis), 1e-4f);
    EXPECT_NEAR(Vec3::Angle(tilted->transform()->forward(), Vec3::forward()), 20, 1e-2f);
}

TEST_F(SceneryTest, DelayedInvokeRaisesEveryIntervalOfScaledTimeOnly) {
    // Five minutes are 300 s: 299 s raise nothing, 301 s raise once and 605 s twice, at 300 and
    // 600. Stopped time raises nothing, and a delay of 0 raises once a frame, 60 times in 60
    // frames.
    struct Case {
        int minutes;
        float seconds;
        int raised;
        float timeScale;
    } const cases[] = {{5, 299, 0, 1}, {5, 301, 1, 1}, {5, 605, 2, 1}, {1, 300, 0, 0}, {0, 1, 60, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minutes << " min, " << c.seconds << " s");
        engine::GameObject* o = Make("Timer");
        auto* timer = o->AddComponent<DelayedInvoke>();
        timer->delayMin = c.minutes;
        int raised = 0;
        timer->invoke.AddListener([&] { ++raised; });
        engine->set_timeScale(c.timeScale);
        // The zero-delay case counts frames, so it steps exactly 60. The long cases take quarter
        // seconds, which a float holds exactly, so their sum does not drift around the 300 s mark.
        if (c.seconds < 2) Step(60, 1.0f / 60.0f);
        else StepSeconds(c.seconds, 0.25f);
        EXPECT_EQ(raised, c.raised);
        engine->set_timeScale(1);
        engine::DestroyImmediate(o);
    }
}

TEST_F(SceneryTest, DelayedInvokeCountsNothingWhileItsObjectIsInactive) {
    engine::GameObject* o = Make("Timer");
    auto* timer = o->AddComponent<DelayedInvoke>();
    timer->delayMin = 1;
    int raised = 0;
    timer->invoke.AddListener([&] { ++raised; });
    // Active time comes to 40 + 15 = 55 s, short of the minute, and then to 61 s. The 100 s spent
    // inactive do not count, and the 40 s before them are kept: a fresh start would have only 21 s
    // by the end.
    StepSeconds(40, 0.25f);
    o->SetActive(false);
    StepSeconds(100, 0.25f);
    o->SetActive(true);
    StepSeconds(15, 0.25f);
    EXPECT_EQ(raised, 0);
    StepSeconds(6, 0.25f);
    EXPECT_EQ(raised, 1);
}

TEST_F(SceneryTest, AnimationEventsReachEveryEntryOfTheirNameInListOrder) {
    auto wired = [](const char* what) {
        return Json::array({{{"target", "/Witness"}, {"component", "SceneryWitness"}, {"call", "Note"}, {"value", what}}});
    };
    // Both entries named Open must run, in list order, and the lower-case one must not. Silent has
    // no onEvent, so its event finds an entry with nothing to call.
    const Json scene = {{"objects", Json::array({
        {{"name", "Witness"}, {"components", Json::array({{{"type", "SceneryWitness"}}})}},
        {{"name", "Door"}, {"components", Json::array({
            {{"type", "Animator"}},
            {{"type", "AnimatorEventHandler"}, {"events", Json::array({
                {{"name", "Open"}, {"onEvent", wired("first open")}},
                {{"name", "Close"}, {"onEvent", wired("close")}},
                {{"name", "Open"}, {"onEvent", wired("second open")}},
                {{"name", "open"}, {"onEvent", wired("lower-case open")}},
                {{"name", "Silent"}}})}}})}},
    })}};
    auto roots = engine::SceneFile::Build(scene, "events");
    std::vector<std::string> heard;
    roots[0]->GetComponent<SceneryWitness>()->heard = &heard;
    auto* animator = roots[1]->GetComponent<engine::Animator>();
    // The clip's events pass an entry's name as the argument of OnEvent. Nobody matches no entry
    // and must go by without effect. The 1.2 s stepped below run past the last event at 0.8 and
    // the clip's end at 1.
    animator->controller = engine::AnimatorController::Parse(R"({"states": [{"name": "Swing", "clip": "swing"}], "clips": {"swing":
        {"length": 1, "tracks": [], "events": [{"time": 0.2, "function": "OnEvent", "argument": "Open"},
                                               {"time": 0.5, "function": "OnEvent", "argument": "Silent"},
                                               {"time": 0.6, "function": "OnEvent", "argument": "Nobody"},
                                               {"time": 0.8, "function": "OnEvent", "argument": "Close"}]}}})",
                                                             "door.json");
    animator->Play("Swing");
    StepSeconds(1.2f);
    EXPECT_EQ(heard, (std::vector<std::string>{"first open", "second open", "close"}));
}

}  // namespace
