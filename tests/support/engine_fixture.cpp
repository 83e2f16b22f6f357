/*
 * Steps the engine by hand with a given frame time, so tests do not wait on a real clock.
 */
#include "tests/support/engine_fixture.h"

#include "engine/core/random.h"

#include <stdexcept>

namespace testing_support {

// A fixed seed makes random draws repeat from run to run.
EngineFixture::EngineFixture() { engine::Random::Seed(12345); }

EngineFixture::~EngineFixture() { engine.reset(); }

void EngineFixture::Step(int n, float dt) {
    for (int i = 0; i < n; ++i) engine->Step(dt);
}

void EngineFixture::StepSeconds(float seconds, float dt) {
    // The microsecond of slack keeps rounding in the summed frame times from adding an extra
    // frame.
    const double end = engine->unscaledTime() + seconds - 1e-6;
    while (engine->unscaledTime() < end) engine->Step(dt);
}

engine::GameObject* EngineFixture::Make(const std::string& name, engine::GameObject* parent, bool active) {
    engine::GameObject* o = engine->CreateObject(name);
    if (parent) o->transform()->SetParent(parent->transform(), false);
    if (!active) o->SetActive(false);
    return o;
}

void LifecycleRecorder::OnFrame() {
    Note("Frame");
    if (throwOnFrame) throw std::runtime_error("frame step failed on purpose");
}

}  // namespace testing_support
