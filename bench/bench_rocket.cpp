// Guided rockets in flight: the rocket's own physics step (a look rotation, an angle, a blend
// and a position move each) over 200 rockets steering toward their focus, beside the same
// bodies moved straight along their noses by a bare position move.
#include "bench/bench_support.h"
#include "game/Scripts/Ptyr/rocket.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

#include <string>
#include <vector>

namespace {

constexpr int kRockets = 200;
constexpr float kStep = 0.02f;
// 20 s of flight at 10 units per second: all of it inside the range.
constexpr int kSteps = 1000;
constexpr int kRepeats = 7;

// The floor: a body pushed along its nose, nothing else.
class StraightMover : public engine::Component {
public:
    float speed = 10;
    engine::RigidBody* body = nullptr;
    void OnPhysicsStep() override {
        const engine::Transform* t = transform();
        body->MovePosition(t->position() + t->forward() * (speed * engine::Time::fixedDeltaTime()));
    }
};

struct Flight {
    engine::Engine engine;
    engine::PhysicsWorld* world = engine::PhysicsWorld::Install(engine, engine::PhysicsWorld::Settings{});
    explicit Flight(bool guided) {
        for (int i = 0; i < kRockets; ++i) {
            auto* o = engine.CreateObject("Rocket");
            const engine::Vec3 start{(i % 20) * 5.0f - 50, 10 + (i / 20) * 5.0f, 0};
            o->transform()->set_position(start);
            auto* body = o->AddComponent<engine::RigidBody>();
            body->useGravity = false;
            o->AddComponent<engine::SphereCollider>()->radius = 0.1f;
            if (guided) {
                body->isKinematic = true;
                auto* rocket = o->AddComponent<Rocket>();
                // 30 degrees off the nose and far off: every rocket turns all the way.
                rocket->set_focus(start + engine::Vec3{250, 0, 433});
                rocket->Fire();
            } else {
                o->AddComponent<StraightMover>()->body = body;
            }
        }
    }
};

void BM_RocketFlight(benchmark::State& state) {
    Flight flight(true);
    flight.engine.Step(kStep);
    for (auto _ : state) flight.engine.Step(kStep);
}
BENCHMARK(BM_RocketFlight)->Unit(benchmark::kMicrosecond)->Iterations(kSteps)->Repetitions(kRepeats);

void BM_StraightFlight(benchmark::State& state) {
    Flight flight(false);
    flight.engine.Step(kStep);
    for (auto _ : state) flight.engine.Step(kStep);
}
BENCHMARK(BM_StraightFlight)->Unit(benchmark::kMicrosecond)->Iterations(kSteps)->Repetitions(kRepeats);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    bench::MedianRecorder recorder;
    if (!bench::RunAllInterleaved(argc, argv, recorder)) return 1;
    const std::string runs = "/iterations:" + std::to_string(kSteps) + "/repeats:" + std::to_string(kRepeats);
    const double rockets = recorder.Median("BM_RocketFlight" + runs);
    const double straight = recorder.Median("BM_StraightFlight" + runs);
    if (rockets > 0) bench::Figure("rocket_flight_step_us", rockets / 1000, "us");
    if (rockets > 0 && straight > 0) bench::Ratio("rocket_flight", rockets / straight);
    return 0;
}
