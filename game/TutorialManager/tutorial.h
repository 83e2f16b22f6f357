#pragma once

#include "game/TutorialManager/check_function.h"

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"

#include <string>
#include <vector>

namespace Varnelo::TutorialManager {

// The first-run tutorial: runs the scene's steps in order, asks each step's check every
// `checkDelay` seconds of scaled time, and moves on when it answers true. After the last step it
// stores its completion, raises `tutorialEnded` and removes its object one frame later. On every
// later run it ends at creation, so it is shown once per installation.
class Tutorial : public engine::Component {
public:
    struct TutorialStep {
        // A label for the scene's author, written to the log when the step starts.
        std::string name;
        // Seconds of scaled time between two checks; exactly -1 means the step is never asked.
        float checkDelay = -1;
        engine::Signal<> onStart;
        engine::Signal<> onEnd;
        CheckFunction checkFunction;

        // Runs the step's check.
        [[nodiscard]] bool isEnd() { return checkFunction.Invoke(); }

        static void Register(engine::TypeBuilder<TutorialStep>& t);
    };

    engine::Signal<> tutorialStarted;
    engine::Signal<> tutorialEnded;
    std::vector<TutorialStep> steps;

    // Stored under "tutorial" as an int; only a stored 1 reads as complete.
    [[nodiscard]] static bool isComplete();
    static void set_isComplete(bool value);

    // Entry points for the scene's listeners.
    void NextStep();
    void GoToStep(int value);
    void StartCurrentStep();
    void EndTutorial();

    static void Register(engine::TypeBuilder<Tutorial>& t);

protected:
    void OnCreate() override;
    void OnLateFrame() override;

private:
    [[nodiscard]] int current() const { return _current; }
    void set_current(int value);
    // The current step: steps[_current] while _current is inside the list; past the end it stays
    // on the step it held before. Null only while `steps` is empty.
    [[nodiscard]] TutorialStep* step();
    engine::Routine RemoveAfterAFrame();

    int _current = 0;
    size_t _step = 0;
    float time = 0;
};

}  // namespace Varnelo::TutorialManager
