/*
 * Drives the tutorial from OnLateFrame, which polls the current step's check, and from entry
 * points that scene listeners can call. Each move goes through GoToStep: the old step's onEnd, the
 * new index, then StartCurrentStep, which raises onStart or, past the last step, ends the
 * tutorial. Completion lives in the preference store, so OnCreate can end a finished tutorial at
 * once.
 */
#include "game/TutorialManager/tutorial.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/preference_store.h"

namespace Varnelo::TutorialManager {
namespace {
constexpr std::string_view kCompleteKey = "tutorial";
}

void Tutorial::TutorialStep::Register(engine::TypeBuilder<TutorialStep>& t) {
    t.Name("TutorialStep")
        .Field("name", &TutorialStep::name)
        .Field("checkDelay", &TutorialStep::checkDelay)
        .Field("onStart", &TutorialStep::onStart)
        .Field("onEnd", &TutorialStep::onEnd)
        .Field("checkFunction", &TutorialStep::checkFunction);
}

bool Tutorial::isComplete() { return engine::PreferenceStore::Main().GetInt(kCompleteKey, 0) == 1; }

void Tutorial::set_isComplete(bool value) { engine::PreferenceStore::Main().SetInt(kCompleteKey, value ? 1 : 0); }

void Tutorial::set_current(int value) {
    _current = value;
    // With three steps, a value of 3 sets _current to 3 but leaves _step at 2, so step() still
    // returns the last step.
    if (value >= 0 && static_cast<size_t>(value) < steps.size()) _step = static_cast<size_t>(value);
}

Tutorial::TutorialStep* Tutorial::step() { return _step < steps.size() ? &steps[_step] : nullptr; }

void Tutorial::OnCreate() {
    if (steps.empty()) engine::Log::Error("Tutorial on '{}' has no steps", name());
    set_current(0);
    // EndTutorial raises tutorialEnded here too, so its listeners run without tutorialStarted
    // having been raised.
    if (isComplete()) {
        EndTutorial();
        return;
    }
    // This doesn't raise the first step's onStart; that takes a call to StartCurrentStep.
    tutorialStarted.Invoke();
}

void Tutorial::OnLateFrame() {
    TutorialStep* s = step();
    if (!s || s->checkDelay == -1) return;
    time += engine::Time::deltaTime();
    if (time < s->checkDelay) return;
    // Overshoot is dropped rather than carried over: with a delay of 0.5 and frames of 0.2
    // seconds, a check comes about every 0.6.
    time = 0;
    if (s->isEnd()) GoToStep(current() + 1);
}

void Tutorial::NextStep() { GoToStep(current() + 1); }

void Tutorial::GoToStep(int value) {
    if (value < 0) {
        engine::Log::Error("Tutorial on '{}': no step {}", name(), value);
        return;
    }
    if (TutorialStep* s = step()) s->onEnd.Invoke();
    set_current(value);
    StartCurrentStep();
}

void Tutorial::StartCurrentStep() {
    if (static_cast<size_t>(current()) >= steps.size()) {
        EndTutorial();
        return;
    }
    if (TutorialStep* s = step()) {
        // One line a step: what a bug report (or a test driving the game from outside) reads
        // to tell where the player is in the tutorial.
        engine::Log::Info("tutorial step {} of {}: {}", current() + 1, steps.size(), s->name);
        s->onStart.Invoke();
    }
}

void Tutorial::EndTutorial() {
    engine::Log::Info("tutorial done");
    // Stored first, so listeners of tutorialEnded already see the tutorial as complete.
    set_isComplete(true);
    tutorialEnded.Invoke();
    StartRoutine(RemoveAfterAFrame());
}

engine::Routine Tutorial::RemoveAfterAFrame() {
    // The wait lets GoToStep and OnLateFrame, which may be further up the call stack, return
    // before the object goes.
    co_await engine::NextFrame();
    engine::Destroy(gameObject());
}

void Tutorial::Register(engine::TypeBuilder<Tutorial>& t) {
    t.Name("Tutorial")
        .Field("tutorialStarted", &Tutorial::tutorialStarted)
        .Field("tutorialEnded", &Tutorial::tutorialEnded)
        .Field("steps", &Tutorial::steps)
        .EntryPoint("NextStep", &Tutorial::NextStep)
        .EntryPoint("GoToStep", &Tutorial::GoToStep)
        .EntryPoint("StartCurrentStep", &Tutorial::StartCurrentStep)
        .EntryPoint("EndTutorial", &Tutorial::EndTutorial);
}

CROSSWIRE_REGISTER(Tutorial)

}  // namespace Varnelo::TutorialManager
