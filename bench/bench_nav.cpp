// Navigation: building the battlefield's mesh, and a frame of 50 agents through our layer
// (seating, moves made by code, speeds, destinations, the crowd, the write-back) beside
// Detour's crowd update alone on the same agents.
#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/data/scene_file.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_scene_geometry.h"
#include "engine/nav/nav_system.h"
#include "engine/platform/content_path.h"
#include "engine/runtime/runtime.h"

#include <recastnavigation/DetourCrowd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kAgents = 50;
constexpr float kFrame = 1.0f / 60.0f;
// Five seconds of walking, path searches at the start included, the same on both sides.
constexpr int kFrames = 300;
constexpr int kRepeats = 5;

std::filesystem::path BattlefieldFile() {
    static constexpr std::string_view kJson[] = {".json"};
    auto file = engine::ContentPath::Find("Scenes/Battlefield", engine::ContentPath::DefaultRoots(), kJson);
    if (!file) throw engine::Error("bench_nav: no Scenes/Battlefield in the content");
    return *file;
}

// The battlefield loaded headless, its geometry gathered once from what its navigation surface
// names, and the surface's own build settings: the mesh timed is the one the map builds.
struct Battlefield {
    engine::Engine engine;
    // Declared after the engine because members are initialised in declaration order and Install
    // needs an engine already built.
    engine::RuntimeModules modules = engine::Runtime::Install(engine);
    engine::NavGeometry geometry;
    engine::NavBuildSettings settings;
    Battlefield() {
        engine::SceneFile::Load(BattlefieldFile());
        // The surface is looked up and its sources gathered only after one frame has run the
        // creation and starts of the map's objects.
        engine.Step(kFrame);
        const engine::NavMeshSurface* surface = engine::FindObjectOfType<engine::NavMeshSurface>();
        if (!surface) throw engine::Error("bench_nav: the battlefield has no NavMeshSurface");
        settings = surface->buildSettings();
        engine::CollectNavGeometry(engine, surface->sources(), geometry);
    }
};

// Loads the map on the first call and shares that one instance afterwards; benchmarks call it
// before their timed loop, so the load is not counted.
Battlefield& Field() {
    static Battlefield field;
    return field;
}

void BM_BattlefieldMeshBuild(benchmark::State& state) {
    Battlefield& f = Field();
    for (auto _ : state) {
        // The mesh goes out of scope on every pass, so releasing it counts towards the figure as
        // well.
        auto mesh = engine::NavMesh::Build(f.geometry, f.settings);
        benchmark::DoNotOptimize(mesh.get());
    }
}
// main looks this result up by a name that spells out one iteration and three repetitions, so
// changing either number here means changing that string too.
BENCHMARK(BM_BattlefieldMeshBuild)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// 50 agents at fixed places across the field, each sent to a fixed far point.
struct Crowd {
    std::vector<engine::GameObject*> agents;
    Crowd() {
        Battlefield& f = Field();
        if (!f.modules.nav->mesh()) f.modules.nav->SetMesh(engine::NavMesh::Build(f.geometry, f.settings));
    }
    // Replaces the agents and restarts the number sequence from the same seed, so every repetition
    // of both benchmarks begins with the same places and goals.
    void Reset() {
        Battlefield& f = Field();
        for (engine::GameObject* o : agents) f.engine.DestroyImmediate(o);
        agents.clear();
        engine::NavMesh& mesh = *f.modules.nav->mesh();
        uint32_t seed = 12345;
        auto next = [&seed] {
            // Unsigned arithmetic wraps at 32 bits. Dropping the low 8 leaves 24 bits, which a
            // float holds exactly, so the result lies in [-350, 350): the first call makes the
            // seed 87628868, shifted to 342300, which gives about -335.7.
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 700.0f - 350.0f;
        };
        while (static_cast<int>(agents.size()) < kAgents) {
            // Braces evaluate left to right, so x is drawn before z whatever the compiler.
            const engine::Vec3 at{next(), 0, next()};
            const engine::Vec3 goal{next(), 0, next()};
            engine::Vec3 onMesh;
            // A pair is dropped and another drawn when Nearest fails for either end, so the loop
            // runs until all 50 agents are placed. onMesh is only scratch: the agent gets the raw
            // points.
            if (!mesh.Nearest(at, onMesh) || !mesh.Nearest(goal, onMesh)) continue;
            engine::GameObject* o = f.engine.CreateObject("Marker");
            o->transform()->set_position(at);
            auto* agent = o->AddComponent<engine::NavAgent>();
            agent->speed = 6;
            agent->radius = 2;
            agent->set_destination(goal);
            agents.push_back(o);
        }
        // Seats the agents and hands out their destinations, outside the timed loops.
        f.modules.nav->Update(0);
    }
};

Crowd& Agents() {
    static Crowd crowd;
    return crowd;
}

void BM_OurAgentUpdate(benchmark::State& state) {
    Crowd& c = Agents();
    c.Reset();
    engine::NavSystem& nav = *Field().modules.nav;
    for (auto _ : state) nav.Update(kFrame);
}
// The iteration count is fixed because each pass advances the walk: a count chosen by the library
// could time a different stretch on each side.
BENCHMARK(BM_OurAgentUpdate)->Unit(benchmark::kMicrosecond)->Iterations(kFrames)->Repetitions(kRepeats);

void BM_DetourCrowdUpdate(benchmark::State& state) {
    Crowd& c = Agents();
    c.Reset();
    // Fetched after Reset, whose Update(0) has already handed the agents over; from here the crowd
    // steps without the layer around it.
    dtCrowd* crowd = Field().modules.nav->crowd();
    for (auto _ : state) crowd->update(kFrame, nullptr);
}
BENCHMARK(BM_DetourCrowdUpdate)->Unit(benchmark::kMicrosecond)->Iterations(kFrames)->Repetitions(kRepeats);


}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    bench::MedianRecorder recorder;
    if (!bench::RunAllInterleaved(argc, argv, recorder)) return 1;
    const Battlefield& f = Field();
    const auto mesh = engine::NavMesh::Build(f.geometry, f.settings);
    const double build = recorder.Median("BM_BattlefieldMeshBuild/iterations:1/repeats:3");
    // With the constants above this gives /iterations:300/repeats:5, the suffix the benchmark
    // library adds to the registered name.
    const std::string repeated = "/iterations:" + std::to_string(kFrames) + "/repeats:" + std::to_string(kRepeats);
    const double ours = recorder.Median("BM_OurAgentUpdate" + repeated);
    const double detour = recorder.Median("BM_DetourCrowdUpdate" + repeated);
    bench::Figure("nav_battlefield_triangles", f.geometry.triangleCount(), "triangles");
    bench::Figure("nav_battlefield_polygons", mesh->polygonCount(), "polygons");
    // Medians are in nanoseconds whatever unit a benchmark displays, so 2500000 prints here as 2.5
    // ms.
    bench::Figure("nav_mesh_build_battlefield", build / 1e6, "ms");
    bench::Figure("nav_update_50_agents", ours / 1e3, "us");
    bench::Figure("detour_crowd_update_50_agents", detour / 1e3, "us");
    if (detour > 0) bench::Ratio("nav_update", ours / detour);
    return 0;
}
