#include "tests/support/engine_fixture.h"

#include "engine/core/random.h"

#include <stdexcept>

namespace testing_support {

LogCapture::LogCapture() {
    engine::Log::SetConsoleEnabled(false);
    engine::Log::SetListener([this](engine::LogLevel level, std::string_view message) {
        _entries.push_back({level, std::string(message)});
    });
}

LogCapture::~LogCapture() {
    engine::Log::SetListener({});
    engine::Log::SetConsoleEnabled(true);
}

size_t LogCapture::Count(engine::LogLevel level) const {
    size_t n = 0;
    for (const Entry& e : _entries) n += e.level == level;
    return n;
}

bool LogCapture::Contains(engine::LogLevel level, const std::string& text) const {
    for (const Entry& e : _entries)
        if (e.level == level && e.message.find(text) != std::string::npos) return true;
    return false;
}

EngineFixture::EngineFixture() { engine::Random::Seed(12345); }

EngineFixture::~EngineFixture() { engine.reset(); }

void EngineFixture::Step(int n, float dt) {
    for (int i = 0; i < n; ++i) engine->Step(dt);
}

void EngineFixture::StepSeconds(float seconds, float dt) {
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
