// Frames of 2,000 boxes (10 meshes x 10 materials) at 1280x720 through the render system,
// drawn with instancing and, as the floor it is compared with, one draw call per object.
#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/window.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBoxes = 2000;
constexpr int kKinds = 10;

// Members are destroyed in reverse order: the engine first, then the renderer its render system
// was given, and last the window the renderer was built on.
struct Scene {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<engine::Engine> engine;
    engine::RenderSystem* system = nullptr;  // owned by the engine
};
// Benchmark functions receive only their state, so the scene reaches them through this pointer. It
// must be set before the benchmarks run.
Scene* g_scene = nullptr;
int g_drawCalls[2] = {0, 0};  // without, with instancing

// Needs s.renderer to be set already, since the render system is installed with that pointer.
void Build(Scene& s) {
    s.engine = std::make_unique<engine::Engine>();
    s.system = engine::RenderSystem::Install(*s.engine, s.renderer.get());
    std::vector<std::shared_ptr<engine::Mesh>> meshes;
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (int i = 0; i < kKinds; ++i) {
        // Edges run from 0.4 to 0.85, below the spacing of 1, so neighbouring boxes do not touch.
        const float size = 0.4f + 0.05f * static_cast<float>(i);
        meshes.push_back(engine::Mesh::Box({size, size, size}));
        materials.push_back(std::make_shared<engine::Material>(
            engine::Color{0.2f + 0.08f * static_cast<float>(i), 0.5f, 0.9f - 0.07f * static_cast<float>(i), 1}));
    }
    // A 50 x 40 field in front of the camera, all of it in view.
    for (int i = 0; i < kBoxes; ++i) {
        engine::GameObject* o = engine::GameObject::Create("box");
        // Subtracting 24.5 centres the 50 columns on x = 0, from -24.5 to 24.5; the rows run from
        // z = 0 to 39.
        o->transform()->set_position({(static_cast<float>(i % 50) - 24.5f) * 1.0f, 0.5f,
                                      static_cast<float>(i / 50) * 1.0f});
        auto* r = o->AddComponent<engine::MeshRenderer>();
        // The mesh changes with each box and the material every ten, so 100 boxes cover all 100
        // pairs and each pair occurs 20 times. Box 237 gets mesh 7 and material 3, as does box
        // 337. Using i % kKinds for both would leave only ten pairs.
        r->mesh = meshes[static_cast<std::size_t>(i % kKinds)];
        r->set_material(materials[static_cast<std::size_t>((i / kKinds) % kKinds)]);
    }
    engine::GameObject* view = engine::GameObject::Create("camera");
    view->transform()->set_position({0, 28, -22});
    view->transform()->set_eulerAngles({45, 0, 0});
    view->AddComponent<engine::Camera>()->farClipPlane = 500;
    engine::GameObject::Create("sun")->AddComponent<engine::Light>()->transform()->set_eulerAngles({50, 30, 0});
}

void Frame() {
    // A fixed time step, so the simulated time per frame does not depend on how fast frames are
    // drawn.
    g_scene->engine->Step(1.0f / 60);
    glFinish();  // the GPU's share of the frame counts too
    g_scene->window->Swap();
}

// The mode is switched before one untimed frame, which keeps the cost of the change out of the
// loop. The library may call this several times while it looks for an iteration count; each call
// overwrites the stored draw calls, so main sees the last one.
void RunFrames(benchmark::State& state, bool instancing) {
    g_scene->system->SetInstancing(instancing);
    Frame();
    for (auto _ : state) Frame();
    g_drawCalls[instancing ? 1 : 0] = g_scene->renderer->stats().drawCalls;
    state.counters["draw_calls"] = g_scene->renderer->stats().drawCalls;
}

void BM_FrameInstanced(benchmark::State& state) { RunFrames(state, true); }
void BM_FrameOneCallPerObject(benchmark::State& state) { RunFrames(state, false); }

}  // namespace

int main(int argc, char** argv) {
    // Without an X server, draw through Mesa's off-screen path.
    if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Scene scene;
    try {
        engine::WindowSettings settings;
        settings.width = 1280;
        settings.height = 720;
        // Waiting for the display's refresh would hide the difference between the two modes.
        settings.vsync = false;
        settings.hidden = true;
        scene.window = std::make_unique<engine::Window>(settings);
        scene.renderer = std::make_unique<engine::Renderer>(*scene.window);
    } catch (const engine::Error& e) {
        // Exits with 0, so a machine without a usable GL window does not count as a failure.
        std::printf("note: no GL window here (%s); nothing measured\n", e.what());
        return 0;
    }
    Build(scene);
    g_scene = &scene;
    // MinTime adds "/min_time:2.000" to the reported name, which the lookups below must match
    // exactly.
    benchmark::RegisterBenchmark("BM_FrameInstanced", BM_FrameInstanced)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("BM_FrameOneCallPerObject", BM_FrameOneCallPerObject)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    bench::Recorder recorder;
    if (!bench::RunAll(argc, argv, recorder)) return 1;

    const double instancedNs = recorder.Ns("BM_FrameInstanced/min_time:2.000");
    const double singleNs = recorder.Ns("BM_FrameOneCallPerObject/min_time:2.000");
    // A benchmark that was filtered out reports 0 ns, and all three values serve as divisors.
    if (instancedNs > 0 && singleNs > 0 && g_drawCalls[1] > 0) {
        bench::Ratio("draw_calls", static_cast<double>(g_drawCalls[0]) / g_drawCalls[1]);
        // Frame rate is the inverse of frame time, so the times are swapped: 8 ms against 2 ms
        // gives 4.000, and 2 ms alone gives 500 fps.
        bench::Ratio("fps_instanced", singleNs / instancedNs);
        bench::Figure("fps_instanced", 1e9 / instancedNs, "fps");
        bench::Figure("fps_one_call_per_object", 1e9 / singleNs, "fps");
    }
    g_scene = nullptr;
    // The objects go first, then the render system, while the renderer and window are still alive.
    scene.engine->ClearScene();
    scene.engine->RemoveModule(scene.system);
    return 0;
}
