#pragma once

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// One headless engine per test with a fixed frame time; no window, no sound.
class EngineFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    EngineFixture();
    ~EngineFixture() override;

    // Runs n frames of dt seconds each.
    void Step(int n = 1, float dt = kFrame);
    // Runs frames until seconds of real time have passed.
    void StepSeconds(float seconds, float dt = kFrame);

    engine::GameObject* Make(const std::string& name, engine::GameObject* parent = nullptr, bool active = true);

    // Declares an error (or warning) this test provokes; see testing_support::ExpectError.
    static void ExpectError(std::string partOfMessage) { testing_support::ExpectError(std::move(partOfMessage)); }
    static void ExpectWarning(std::string partOfMessage) { testing_support::ExpectWarning(std::move(partOfMessage)); }

    LogCapture log;
    // Declared before the engine so recorders can still write to it while the engine shuts down.
    std::vector<std::string> journal;
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
};

// Writes every lifecycle call it receives into a shared journal as "<label>.<Hook>".
class LifecycleRecorder : public engine::Component {
public:
    LifecycleRecorder() = default;
    LifecycleRecorder(std::vector<std::string>* journal, std::string label) : journal(journal), label(std::move(label)) {}

    std::vector<std::string>* journal = nullptr;
    std::string label;
    // Throws from the frame step once it has written its entry.
    bool throwOnFrame = false;

    void OnCreate() override { Note("Create"); }
    void OnActivate() override { Note("Activate"); }
    void OnDeactivate() override { Note("Deactivate"); }
    void OnStart() override { Note("Start"); }
    void OnFrame() override;
    void OnLateFrame() override { Note("Late"); }
    void OnPhysicsStep() override { Note("Physics"); }
    void OnDestroy() override { Note("Destroy"); }

private:
    void Note(const char* hook) {
        if (journal) journal->push_back(label + "." + hook);
    }
};

}  // namespace testing_support
