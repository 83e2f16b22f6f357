// The engine's per-frame costs beside their floors.
#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/data/registry.h"
#include "engine/data/scene_file.h"
#include "engine/data/scene_manager.h"
#include "engine/platform/preference_store.h"
#include "engine/data/json.h"

#include <filesystem>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

constexpr int kCount = 10000;

// A frame step with nothing in it: what is measured is the engine's dispatch alone.
class EmptyStep : public engine::Component {
public:
    void OnFrame() override { ++calls; }
    int calls = 0;
};

void BM_EngineFrameDispatch(benchmark::State& state) {
    engine::Engine e;
    for (int i = 0; i < kCount; ++i) e.CreateObject("o")->AddComponent<EmptyStep>();
    e.set_timeScale(0);  // no physics steps: only the frame's own passes
    e.Step(1.0f / 60);
    for (auto _ : state) e.Step(1.0f / 60);
}
BENCHMARK(BM_EngineFrameDispatch)->Unit(benchmark::kMicrosecond);

// The floor: the same frame steps of the same components, called as a bare loop of virtual
// calls over a vector, with no engine around them.
void BM_VirtualCallFloor(benchmark::State& state) {
    engine::Engine e;
    std::vector<engine::Component*> items;
    for (int i = 0; i < kCount; ++i) items.push_back(e.CreateObject("o")->AddComponent<EmptyStep>());
    for (auto _ : state) {
        for (engine::Component* item : items) item->OnFrame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_VirtualCallFloor)->Unit(benchmark::kMicrosecond);

class Waiter : public engine::Component {
public:
    engine::Routine Loop() {
        for (;;) co_await engine::NextFrame();
    }
};

void BM_RoutineResume(benchmark::State& state) {
    engine::Engine e;
    for (int i = 0; i < kCount; ++i) {
        auto* w = e.CreateObject("r")->AddComponent<Waiter>();
        w->StartRoutine(w->Loop());
    }
    e.set_timeScale(0);
    e.Step(1.0f / 60);
    for (auto _ : state) e.Step(1.0f / 60);
}
BENCHMARK(BM_RoutineResume)->Unit(benchmark::kMicrosecond);

// The frame with nothing in it, to take out of the routine figure.
void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine e;
    for (int i = 0; i < kCount; ++i) e.CreateObject("r");
    e.set_timeScale(0);
    e.Step(1.0f / 60);
    for (auto _ : state) e.Step(1.0f / 60);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// A registered component with a few serialised fields, one of them a reference inside the tree.
class Part : public engine::Component {
public:
    float mass = 1;
    int slot = 0;
    engine::Vec3 offset;
    engine::Ref<engine::Transform> anchor;
    static void Register(engine::TypeBuilder<Part>& t) {
        t.Name("BenchPart").Field("mass", &Part::mass).Field("slot", &Part::slot).Field("offset", &Part::offset).Field("anchor", &Part::anchor);
    }
};
CROSSWIRE_REGISTER(Part)

constexpr int kPrefabObjects = 50;

// 50 objects in a two-level tree, two parts each (100 components), anchors pointing at the root.
engine::Json PrefabData() {
    engine::Json children = engine::Json::array();
    for (int i = 1; i < kPrefabObjects; ++i) {
        engine::Json part = {{"type", "BenchPart"}, {"mass", 2}, {"slot", i}, {"offset", {0, 1, 0}}, {"anchor", "/Root"}};
        children.push_back({{"name", fmt::format("P{}", i)}, {"components", {part, part}}});
    }
    engine::Json part = {{"type", "BenchPart"}, {"anchor", "/Root"}};
    return {{"name", "Root"}, {"components", {part, part}}, {"children", children}};
}

void BM_InstantiatePrefab(benchmark::State& state) {
    engine::Engine e;
    engine::GameObject* tmpl = engine::SceneFile::BuildTree(PrefabData(), "bench", nullptr);
    e.EndConstruction(tmpl);
    tmpl->SetActive(false);
    for (auto _ : state) {
        engine::GameObject* copy = engine::Instantiate(*tmpl, engine::Vec3{}, engine::Quat::identity());
        copy->SetActive(true);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        e.DestroyImmediate(copy);
        e.Step(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiatePrefab)->Unit(benchmark::kMicrosecond);

// The floor: the same hierarchy built by hand in code.
void BM_BuildHierarchyByHand(benchmark::State& state) {
    engine::Engine e;
    for (auto _ : state) {
        engine::GameObject* root = e.CreateObject("Root");
        for (int k = 0; k < 2; ++k) root->AddComponent<Part>()->anchor = root->transform();
        for (int i = 1; i < kPrefabObjects; ++i) {
            engine::GameObject* o = e.CreateObject(fmt::format("P{}", i));
            o->transform()->SetParent(root->transform(), false);
            for (int k = 0; k < 2; ++k) {
                Part* p = o->AddComponent<Part>();
                p->mass = 2;
                p->slot = i;
                p->offset = engine::Vec3{0, 1, 0};
                p->anchor = root->transform();
            }
        }
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        e.DestroyImmediate(root);
        e.Step(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildHierarchyByHand)->Unit(benchmark::kMicrosecond);

std::filesystem::path PrefDir() {
    return std::filesystem::temp_directory_path() / fmt::format("crosswire_bench_prefs_{}", ::getpid());
}

// One preference write and the end-of-frame flush that puts it on disk.
void BM_PreferenceWriteAndFlush(benchmark::State& state) {
    engine::PreferenceStore& store = engine::PreferenceStore::Main();
    store.Open(PrefDir());
    engine::Engine e;
    engine::PreferenceFlushModule& flush = *engine::PreferenceFlushModule::Install(e);
    int i = 0;
    for (auto _ : state) {
        store.SetInt("bench", ++i);
        flush.OnEndFrame();
    }
}
BENCHMARK(BM_PreferenceWriteAndFlush)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    bench::Recorder recorder;
    if (!bench::RunAll(argc, argv, recorder)) return 1;
    const double floor = recorder.Ns("BM_VirtualCallFloor");
    if (floor > 0) bench::Ratio("frame_dispatch", recorder.Ns("BM_EngineFrameDispatch") / floor);
    const double routines = recorder.Ns("BM_RoutineResume") - recorder.Ns("BM_EmptyFrame");
    if (recorder.Ns("BM_RoutineResume") > 0) bench::Figure("routine_resume_ns", routines / kCount, "ns");
    if (recorder.Ns("BM_BuildHierarchyByHand") > 0)
        bench::Ratio("instantiate", recorder.Ns("BM_InstantiatePrefab") / recorder.Ns("BM_BuildHierarchyByHand"));
    if (recorder.Ns("BM_PreferenceWriteAndFlush") > 0)
        bench::Figure("pref_flush_us", recorder.Ns("BM_PreferenceWriteAndFlush") / 1000.0, "us");
    std::error_code ec;
    std::filesystem::remove_all(PrefDir(), ec);
    return 0;
}
