/*
 * Launches rockets in a small physics world and checks how they steer, fly, explode, leave and
 * sound. A rocket is built at rest with a probe already listed as a blast target, usually given a
 * focus and fired, then carried forward by fixed physics steps. Results are read from its
 * transform, from a weak Ref that goes empty once the rocket is destroyed, and from the probe's
 * count of blasts. Settings changed after firing but before the first step still have to count,
 * and several tests rely on that.
 */
#include "tests/game/game_fixture.h"

#include "game/Scripts/Ptyr/rocket.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/data/asset.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/particle_effect.h"
#include "engine/runtime/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Quat;
using engine::Vec3;

// A blast target that counts what it hears.
class BlastProbe : public engine::Component, public IBombTarget {
public:
    // Both arguments are ignored: the tests ask how often a blast was reported, not where or by
    // which bomb.
    void OnBombDetonate(Bomb*, engine::ContactPoint) override { ++detonations; }
    int detonations = 0;
};

// Members are initialised in order of declaration, so the physics world is installed before the
// probe's object is made, and both exist when the constructor body runs.
class RocketTest : public game_testing::GameFixture {
protected:
    // Seconds per physics step, so 50 steps make one second of flight.
    static constexpr float kStep = 0.02f;

    RocketTest() { engine::Runtime::RegisterEngineTypes(); }

    // A resting rocket: kinematic, no gravity, listing a probe as inside its blast volume.
    Rocket* MakeRocket(Vec3 position, Quat rotation = Quat::identity(), engine::GameObject* parent = nullptr) {
        engine::GameObject* o = Make("Rocket", parent);
        o->transform()->set_position(position);
        o->transform()->set_rotation(rotation);
        auto* body = o->AddComponent<engine::RigidBody>();
        body->isKinematic = true;
        body->useGravity = false;
        o->AddComponent<engine::SphereCollider>()->radius = 0.1f;
        auto* rocket = o->AddComponent<Rocket>();
        // The probe has no collider and is handed over directly, so a blast is counted wherever
        // the rocket happens to be. This also gives a count of zero its meaning: the rocket had a
        // target to tell.
        rocket->OnTargetEnter(probe);
        return rocket;
    }
    // Fired with its focus straight ahead, far away.
    Rocket* Launch(Vec3 position, Quat rotation = Quat::identity()) {
        Rocket* r = MakeRocket(position, rotation);
        // From {0, 10, 0} with no rotation the focus is {0, 10, 1000}, dead ahead, so the rocket
        // has nothing to turn toward until a test sets another focus.
        r->set_focus(position + rotation * Vec3::forward() * 1000.0f);
        r->Fire();
        return r;
    }
    void Steps(int n) { Step(n, kStep); }

    // Declared after the engine (in the base), so it goes first.
    engine::PhysicsWorld* world = engine::PhysicsWorld::Install(*engine, engine::PhysicsWorld::Settings{});
    BlastProbe* probe = Make("Target")->AddComponent<BlastProbe>();
};

// The angle between the nose and the line to the point, zero when aimed straight at it. It is
// measured from where the rocket is now, so it changes with movement as well as with turning.
float HeadingToward(const Rocket& r, Vec3 point) {
    return Vec3::Angle(r.transform()->forward(), point - r.transform()->position());
}

// The edge of the cone is pinned between 44 degrees, which still turns, and 46, which does not.
// The -30 case shows that the left side turns too.
TEST_F(RocketTest, TurnsTowardAFocusInsideTheConeOnly) {
    struct Case {
        float degreesOff;
        bool turns;
    };
    for (const Case c : {Case{0, false}, Case{30, true}, Case{44, true}, Case{46, false}, Case{50, false}, Case{-30, true}}) {
        SCOPED_TRACE(c.degreesOff);
        Rocket* r = Launch({0, 10, 0});
        // Adding the rocket's own height keeps the focus level with it, so the turn is pure yaw.
        // For 30 degrees the focus is about {50, 10, 86.6}.
        const Vec3 focus = Quat::Euler(0, c.degreesOff, 0) * Vec3::forward() * 100.0f + Vec3{0, 10, 0};
        r->set_focus(focus);
        const float before = HeadingToward(*r, focus);
        Steps(1);
        // The rotation a completed turn would reach. With 30 degrees to go, a tenth of it leaves
        // the nose about 3 degrees round after the single step.
        const Quat desired = Quat::Euler(0, c.degreesOff, 0);
        if (c.turns) {
            // A tenth of the remaining turn per 0.02 s step at the default rate of 5.
            EXPECT_LT(Quat::Angle(r->transform()->rotation(), Quat::Lerp(Quat::identity(), desired, 0.1f)), 0.05f);
            EXPECT_LT(HeadingToward(*r, focus), before);
        } else {
            // Compared exactly: outside the cone, or with the focus dead ahead, not even a slight
            // turn is accepted.
            EXPECT_EQ(r->transform()->rotation(), Quat::identity());
            EXPECT_NEAR(r->transform()->position().x, 0, 1e-4f) << "flies straight on";
        }
        // The next case launches from the same spot, so this rocket has to be gone at once.
        engine::DestroyImmediate(r->gameObject());
    }
}

TEST_F(RocketTest, FocusStraightAheadFliesStraightAtItsSpeed) {
    const Quat heading = Quat::Euler(-10, 35, 0);
    Rocket* r = Launch({5, 20, -3}, heading);
    // Set after Fire, so the test passes only if the steps use the current speed and not one
    // caught at the launch.
    r->speed = 70;
    Steps(50);
    // 50 steps of 0.02 s are one second, so 70 units along the heading. The focus lies 1000 units
    // out and is still ahead at the end.
    const Vec3 expected = Vec3{5, 20, -3} + heading * Vec3::forward() * (70.0f * 50 * kStep);
    EXPECT_LT((r->transform()->position() - expected).magnitude(), 1e-2f);
    EXPECT_EQ(r->transform()->rotation(), heading);
}

TEST_F(RocketTest, LeavesWithoutABlastPastItsRangeOrWithAPositionThatIsNoNumber) {
    struct Case {
        std::string name;
        Vec3 start;
        int steps;
        bool removed;
    };
    // A comparison with NaN is false, so a plain "distance greater than 5000" would let such a
    // rocket fly on. That is why it has a case of its own beside infinity.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The sideways case shows that the range is a distance and not a limit per axis: 3600 on both
    // x and z is below 5000 on either axis, but about 5091 from the origin.
    const Case cases[] = {
        {"4999 units out flies on", {0, 0, 4999}, 4, false},
        {"passing 5000 units is removed", {0, 0, 4999.9f}, 3, true},
        {"beyond the range sideways", {3600, 0, 3600}, 1, true},
        {"not a number", {nan, 0, 0}, 1, true},
        {"infinitely far", {0, inf, 0}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rocket* r = Launch(c.start);
        // A removed rocket leaves r dangling, so the Ref decides whether r may still be used.
        engine::Ref<Rocket> ref(r);
        Steps(c.steps);
        EXPECT_EQ(!ref, c.removed);
        if (ref) engine::DestroyImmediate(r->gameObject());
    }
    // The count is never reset between cases, so one check after the loop covers them all.
    EXPECT_EQ(probe->detonations, 0) << "no target is told of a rocket that leaves";
}

TEST_F(RocketTest, AnUnfiredRocketNeitherMovesNorTurnsNorExplodes) {
    // Resting on the ground with its focus far off to the side.
    engine::GameObject* ground = Make("Ground");
    // The box is 1 high and centred at -0.5, so its top is at y = 0. A rocket of radius 0.1 at
    // height 0.05 reaches 0.05 into it and is in contact from the start.
    ground->transform()->set_position({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};
    Rocket* r = MakeRocket({0, 0.05f, 0});
    r->set_focus({10, 0, 10});
    engine::Ref<Rocket> ref(r);
    Steps(30);
    // Has to be an ASSERT, as the lines below read through r.
    ASSERT_TRUE(ref) << "touching the ground sets off no resting rocket";
    EXPECT_EQ(r->transform()->position(), (Vec3{0, 0.05f, 0}));
    EXPECT_EQ(r->transform()->rotation(), Quat::identity());
    EXPECT_EQ(probe->detonations, 0);
}

// The new focus is 20 degrees to the right, well inside the cone. One step turns the nose about 2
// degrees, which gives a forward x near 0.035, above the 0.01 asked for.
TEST_F(RocketTest, AFocusChangeBendsThePathWithinTheNextPhysicsStep) {
    Rocket* r = Launch({0, 10, 0});
    r->speed = 50;
    Steps(10);
    const Vec3 before = r->transform()->position();
    EXPECT_NEAR(before.x, 0, 1e-4f);
    r->set_focus(before + Quat::Euler(0, 20, 0) * Vec3::forward() * 200.0f);
    Steps(1);
    EXPECT_GT(r->transform()->forward().x, 0.01f) << "the nose turned right";
    // Fixes the order within a step: turn first, then move. Moving first would follow the old nose
    // and leave x where it was.
    EXPECT_GT(r->transform()->position().x, before.x) << "and the step moved it along the new nose";
}

TEST_F(RocketTest, AContactAfterTheLaunchSetsItOff) {
    engine::GameObject* wall = Make("Wall");
    // The wall is 1 deep, so its near face is at z = 4.5 and the rocket's sphere meets it when its
    // centre reaches 4.4. The focus lies far behind the wall, so the path leads straight into it.
    wall->transform()->set_position({0, 10, 5});
    wall->AddComponent<engine::BoxCollider>()->size = {10, 10, 1};
    Rocket* r = Launch({0, 10, 0});
    engine::Ref<Rocket> ref(r);
    Steps(30);
    EXPECT_FALSE(ref);
    // Exactly one report, however many steps run after the contact.
    EXPECT_EQ(probe->detonations, 1);
}

TEST_F(RocketTest, FireLeavesTheTubeWithFlashTrailAndFreeBody) {
    engine::GameObject* tube = Make("Tube");
    tube->transform()->set_position({1, 2, 3});
    tube->transform()->set_eulerAngles({0, 90, 0});
    Rocket* r = MakeRocket({1, 2, 4}, Quat::Euler(0, 90, 0), tube);
    r->detonateEffectTemplate = engine::Assets::Load<engine::Prefab>("Prefabs/Flash");
    ASSERT_NE(r->detonateEffectTemplate, nullptr);
    engine::GameObject* flame = Make("Flame", r->gameObject(), false);
    auto* trail = flame->AddComponent<engine::ParticleEffect>();
    // The trail does not start by itself and, being looped, does not run out, so finding it
    // playing below means that Fire started it.
    trail->playOnAwake = false;
    trail->loop = true;
    r->fireEffect = trail;
    // Taken while the rocket still hangs under the turned tube. Fire drops the parent, and the
    // pose in the world must not jump when it does.
    const Vec3 worldPosition = r->transform()->position();
    const Quat worldRotation = r->transform()->rotation();

    r->Fire();

    EXPECT_EQ(r->transform()->parent(), nullptr);
    EXPECT_LT((r->transform()->position() - worldPosition).magnitude(), 1e-5f);
    EXPECT_EQ(r->transform()->rotation(), worldRotation);
    EXPECT_FALSE(r->rigidbody()->isKinematic);
    EXPECT_TRUE(flame->activeInHierarchy());
    EXPECT_TRUE(trail->isPlaying());

    engine::GameObject* flash = nullptr;
    // Fire does not return the flash, so it is found as the effect that is not the trail.
    for (engine::ParticleEffect* e : engine::FindObjectsOfType<engine::ParticleEffect>())
        if (e != trail) flash = e->gameObject();
    ASSERT_NE(flash, nullptr) << "a launch flash";
    EXPECT_LT((flash->transform()->position() - worldPosition).magnitude(), 1e-5f);
    // The flash takes the rocket's position but not its 90 degree yaw.
    EXPECT_EQ(flash->transform()->rotation(), Quat::identity());
    EXPECT_EQ(flash->transform()->parent(), nullptr);
    // The template's total playback time is 0.4 + 0.6 s: then the flash's effect goes, its
    // object stays.
    engine::Ref<engine::GameObject> flashRef(flash);
    // 0.9 s is just short of the effect's 1.0 s, and the 0.2 s that follow bring it to 1.1 s, just
    // past the end.
    StepSeconds(0.9f);
    ASSERT_TRUE(flashRef);
    EXPECT_NE(flash->GetComponent<engine::ParticleEffect>(), nullptr);
    StepSeconds(0.2f);
    ASSERT_TRUE(flashRef);
    EXPECT_EQ(flash->GetComponent<engine::ParticleEffect>(), nullptr);
}

}  // namespace

// Fire is called here directly and not through Launch, so that the clip, delay and distances are
// in place before it runs.
TEST_F(RocketTest, TheMotorIsHeardInFlightFromAsTheLaunchSettlesAndGoesWithTheRocket) {
    UseContent({});
    Rocket* r = MakeRocket({0, 10, 0});
    r->flightClip = engine::Assets::Load<engine::AudioClip>("Audio/rocket_flight_loop");
    ASSERT_NE(r->flightClip, nullptr);
    r->flightDelay = 0.3f;
    r->flightMinDistance = 20;
    r->flightMaxDistance = 1500;
    r->set_focus({0, 10, 1000});
    // Searches afresh on each call and matches by clip, so other sounds in the scene are not
    // counted.
    const auto motors = [&] {
        std::vector<engine::AudioSource*> out;
        for (engine::AudioSource* s : engine::FindObjectsOfType<engine::AudioSource>())
            if (s->clip == r->flightClip) out.push_back(s);
        return out;
    };
    r->Fire();
    // 13 steps are 0.26 s, short of the 0.3 s delay. Three more make 0.32 s, just past it.
    Steps(13);
    EXPECT_TRUE(motors().empty()) << "before the launch has settled";
    Steps(3);
    const auto heard = motors();
    ASSERT_EQ(heard.size(), 1u);
    engine::AudioSource* motor = heard[0];
    EXPECT_TRUE(motor->loop);
    EXPECT_EQ(motor->spatialBlend, 1);
    EXPECT_EQ(motor->outputGroup, engine::AudioGroup::Effect);
    EXPECT_EQ(motor->minDistance, 20);
    EXPECT_EQ(motor->maxDistance, 1500);
    EXPECT_EQ(motor->transform()->parent(), r->transform());

    engine::Ref<engine::AudioSource> copy(motor);
    // Destroy, unlike DestroyImmediate, need not act on the spot, so a step runs before the Ref is
    // read. The motor's object is a child of the rocket and goes with it.
    engine::Destroy(r->gameObject());
    Steps(1);
    EXPECT_FALSE(copy);
}
