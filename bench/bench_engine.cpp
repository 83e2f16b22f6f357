// The engine's per-frame costs beside their floors.
#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"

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

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    bench::Recorder recorder;
    if (!bench::RunAll(argc, argv, recorder)) return 1;
    const double floor = recorder.Ns("BM_VirtualCallFloor");
    if (floor > 0) bench::Ratio("frame_dispatch", recorder.Ns("BM_EngineFrameDispatch") / floor);
    const double routines = recorder.Ns("BM_RoutineResume") - recorder.Ns("BM_EmptyFrame");
    if (recorder.Ns("BM_RoutineResume") > 0) bench::Figure("routine_resume_ns", routines / kCount, "ns");
    return 0;
}
