// The physics step through our layer (hooks, transform sync, write-back, events) beside Bullet
// stepping the same bodies on its own.
#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBoxes = 500;
constexpr int kTriggers = 50;
constexpr float kStep = 0.02f;
// Falling, landing, settling and falling asleep: the same 300 steps on both sides.
constexpr int kSteps = 300;

// Lays the boxes in 20 rows of 25 with centres 1.5 apart, wider than the 1-unit boxes, so none
// start out overlapping. Heights cycle through 0.5, 1.0 and 1.5. For i = 27 the remainders give
// column 2 and height 0.5, and the integer division gives row 1: (-15, 0.5, -13.5).
engine::Vec3 BoxPlace(int i) { return {(i % 25) * 1.5f - 18, 0.5f + (i % 3) * 0.5f, (i / 25) * 1.5f - 15}; }
// Five rows of ten zones, 3.6 apart in x and 6 apart in z; i = 23 lands at (-6.2, 1, -2).
engine::Vec3 TriggerPlace(int i) { return {(i % 10) * 3.6f - 17, 1, (i / 10) * 6.0f - 14}; }

struct OurScene {
    engine::Engine engine;
    // Must stay declared after engine: members initialise in declaration order, and Install needs
    // a constructed engine.
    engine::PhysicsWorld* world = engine::PhysicsWorld::Install(engine, engine::PhysicsWorld::Settings{});
    std::vector<engine::RigidBody*> bodies;
    OurScene() {
        auto* ground = engine.CreateObject("Ground");
        // The ground is 1 thick, so centring it at -0.5 puts its top at y = 0. Boxes with centres
        // at 0.5 start in contact with it, and the others fall 0.5 or 1.0 first.
        ground->transform()->set_position({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->size = {100, 1, 100};
        for (int i = 0; i < kBoxes; ++i) {
            auto* o = engine.CreateObject("Box");
            o->transform()->set_position(BoxPlace(i));
            bodies.push_back(o->AddComponent<engine::RigidBody>());
            o->AddComponent<engine::BoxCollider>();
        }
        for (int i = 0; i < kTriggers; ++i) {
            auto* o = engine.CreateObject("Zone");
            o->transform()->set_position(TriggerPlace(i));
            auto* box = o->AddComponent<engine::BoxCollider>();
            // Centred at y = 1, a 2-unit zone spans heights 0 to 2, so it reaches the ground's top
            // as well as the boxes resting there.
            box->size = {2, 2, 2};
            box->isTrigger = true;
        }
    }
};

struct BulletScene {
    // The order of these members matters: the world is given pointers to the four before it, so
    // they must be built earlier and destroyed later.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // btBoxShape takes half extents, so 50, 0.5, 50 is the same ground as the size of 100, 1, 100
    // in OurScene. The shapes are shared by pointer and must outlive the objects.
    btBoxShape groundShape{btVector3(50, 0.5f, 50)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape triggerShape{btVector3(1, 1, 1)};
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    BulletScene() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet by default refreshes the bounds of every object on each step; with this off, it
        // skips the sleeping ones.
        world.setForceUpdateAllAabbs(false);
        // Zero mass makes the body static. With no motion state, the transform has to be set
        // directly, and before the add so that the broadphase entry starts in the right place.
        auto ground = std::make_unique<btRigidBody>(0.0f, nullptr, &groundShape);
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addRigidBody(ground.get());
        objects.push_back(std::move(ground));
        btVector3 inertia;
        // One inertia serves all the boxes because they share this shape and a mass of 1.
        boxShape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < kBoxes; ++i) {
            const engine::Vec3 p = BoxPlace(i);
            auto body = std::make_unique<btRigidBody>(1.0f, nullptr, &boxShape, inertia);
            // z is negated here and for the triggers alike, so the layout is mirrored as a whole
            // and the distances between boxes and zones stay those of OurScene.
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, -p.z)));
            // Bullet scales velocity by (1 - damping)^dt, so this form gives angular decay of
            // exp(-0.05 * dt): about 0.999 per step of 0.02 s.
            body->setDamping(0, 1 - std::exp(-0.05f));
            // The world keeps only a raw pointer; ownership moves into objects on the next line.
            world.addRigidBody(body.get());
            objects.push_back(std::move(body));
        }
        for (int i = 0; i < kTriggers; ++i) {
            const engine::Vec3 p = TriggerPlace(i);
            auto t = std::make_unique<btCollisionObject>();
            t->setCollisionShape(&triggerShape);
            t->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, -p.z)));
            // Overlaps are still detected, but nothing is pushed apart.
            t->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            t->forceActivationState(DISABLE_DEACTIVATION);
            // Our triggers report static colliders as well, so these must meet the ground too
            // (the world's default puts a bare collision object among the static ones).
            world.addCollisionObject(t.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
            objects.push_back(std::move(t));
        }
    }
    ~BulletScene() {
        // The objects must leave the world here, while both still exist. Members are destroyed in
        // reverse order, so objects would otherwise be freed first and the world's own destructor
        // would walk dangling pointers.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            // upcast returns null for the bare trigger objects, which need the other removal call.
            if (auto* r = btRigidBody::upcast(it->get())) world.removeRigidBody(r);
            else world.removeCollisionObject(it->get());
        }
    }
};

constexpr int kRepeats = 5;

// Both sides must simulate the same thing: the bodies awake over the measured steps, counted
// outside the timed loops.
int AwakeOurs(const OurScene& scene) {
    int n = 0;
    for (const engine::RigidBody* b : scene.bodies) n += b->IsSleeping() ? 0 : 1;
    return n;
}

int AwakeBullet(const BulletScene& scene) {
    int n = 0;
    // Skips the static ground and the kinematic triggers, which never deactivate, so the count
    // covers just the boxes, as in AwakeOurs.
    for (const auto& o : scene.objects) n += !o->isStaticOrKinematicObject() && o->isActive() ? 1 : 0;
    return n;
}

// Each repetition calls this again and so starts from a new scene with the boxes in the air. The
// first step is left out of the timing.
void BM_OurPhysicsStep(benchmark::State& state) {
    OurScene scene;
    scene.engine.Step(kStep);
    for (auto _ : state) scene.engine.Step(kStep);
}
// The fixed iteration count keeps the timed stretch the same on both sides. Left to choose, the
// library could run on for longer and average in more steps with sleeping bodies.
BENCHMARK(BM_OurPhysicsStep)->Unit(benchmark::kMicrosecond)->Iterations(kSteps)->Repetitions(kRepeats)->ReportAggregatesOnly(false);

void BM_BulletStep(benchmark::State& state) {
    BulletScene scene;
    // With zero substeps allowed, Bullet advances by exactly the time given in a single step,
    // without accumulating or interpolating.
    scene.world.stepSimulation(kStep, 0, kStep);
    for (auto _ : state) scene.world.stepSimulation(kStep, 0, kStep);
}
BENCHMARK(BM_BulletStep)->Unit(benchmark::kMicrosecond)->Iterations(kSteps)->Repetitions(kRepeats)->ReportAggregatesOnly(false);

// Everything asleep: what is left is the layer's own per-step cost.
void BM_OurPhysicsStepAtRest(benchmark::State& state) {
    OurScene scene;
    // 400 steps are 8 simulated seconds, run untimed so the boxes can settle first. No iteration
    // count is fixed below, since the timed steps should all be alike.
    for (int i = 0; i < 400; ++i) scene.engine.Step(kStep);
    for (auto _ : state) scene.engine.Step(kStep);
}
BENCHMARK(BM_OurPhysicsStepAtRest)->Unit(benchmark::kMicrosecond)->Repetitions(kRepeats);

void BM_BulletStepAtRest(benchmark::State& state) {
    BulletScene scene;
    for (int i = 0; i < 400; ++i) scene.world.stepSimulation(kStep, 0, kStep);
    for (auto _ : state) scene.world.stepSimulation(kStep, 0, kStep);
}
BENCHMARK(BM_BulletStepAtRest)->Unit(benchmark::kMicrosecond)->Repetitions(kRepeats);


// Steps both scenes side by side for 301 steps, the untimed first one plus the 300 timed, and sums
// the awake boxes after each. The most either total can reach is 301 * 500 = 150500; totals far
// apart mean the timings compare different work.
void ReportAwakeSteps() {
    OurScene ours;
    BulletScene bullet;
    long awakeOurs = 0, awakeBullet = 0;
    for (int i = 0; i <= kSteps; ++i) {
        ours.engine.Step(kStep);
        bullet.world.stepSimulation(kStep, 0, kStep);
        awakeOurs += AwakeOurs(ours);
        awakeBullet += AwakeBullet(bullet);
    }
    bench::Figure("awake_body_steps_ours", static_cast<double>(awakeOurs), "body-steps");
    bench::Figure("awake_body_steps_bullet", static_cast<double>(awakeBullet), "body-steps");
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    bench::MedianRecorder recorder;
    if (!bench::RunAllInterleaved(argc, argv, recorder)) return 1;
    ReportAwakeSteps();
    // Google Benchmark appends these settings to the name, and the lookup needs the exact text,
    // such as "BM_OurPhysicsStep/iterations:300/repeats:5". A change to the registration options
    // must be repeated here, or Median finds nothing and returns 0.
    const std::string repeated = "/iterations:" + std::to_string(kSteps) + "/repeats:" + std::to_string(kRepeats);
    const double ours = recorder.Median("BM_OurPhysicsStep" + repeated);
    const double bullet = recorder.Median("BM_BulletStep" + repeated);
    const std::string rest = "/repeats:" + std::to_string(kRepeats);
    const double oursRest = recorder.Median("BM_OurPhysicsStepAtRest" + rest);
    const double bulletRest = recorder.Median("BM_BulletStepAtRest" + rest);
    // Medians are in nanoseconds, so 250000 prints as 250.000 us. A benchmark filtered out on the
    // command line has median 0 and prints no figure.
    if (ours > 0) bench::Figure("physics_step_us", ours / 1000, "us");
    if (bullet > 0) bench::Figure("bullet_step_us", bullet / 1000, "us");
    if (oursRest > 0) bench::Figure("physics_step_at_rest_us", oursRest / 1000, "us");
    if (bulletRest > 0) bench::Figure("bullet_step_at_rest_us", bulletRest / 1000, "us");
    if (bullet > 0) bench::Ratio("physics_step", ours / bullet);
    if (bulletRest > 0) bench::Ratio("physics_step_at_rest", oursRest / bulletRest);
    return 0;
}
