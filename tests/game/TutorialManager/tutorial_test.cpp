/*
 * Runs a Tutorial frame by frame and judges it by the journal its signals write and by the number
 * of times its checks are asked. MakeTutorial wires up an inactive object, Create activates it,
 * and Step advances time. Activation reads the stored completion and either starts the tutorial or
 * ends it at once, so a test must set that preference before Create. The last test calls
 * CheckFunction directly, without a tutorial.
 */
#include "tests/game/game_fixture.h"

#include "game/TutorialManager/tutorial.h"

#include "engine/core/engine.h"
#include "engine/platform/preference_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Varnelo::TutorialManager::CheckFunction;
using Varnelo::TutorialManager::Tutorial;

// A check that counts its asks and answers what the test says.
struct Check {
    int asks = 0;
    bool answer = false;
};

class TutorialTest : public game_testing::GameFixture {
protected:
    // A quarter is exact in binary floating point, so eight frames add up to exactly 2 and no
    // delay falls due a frame late through rounding.
    static constexpr float kQuarter = 0.25f;

    // A tutorial with one step per delay; every signal writes its name into the journal.
    Tutorial* MakeTutorial(const std::vector<float>& delays) {
        object = MakeInactive("Tutorial");
        tutorial = object->AddComponent<Tutorial>();
        checks.resize(delays.size());
        // Sized in full before the loop, because step is a reference into this vector and growing
        // it there would leave the reference dangling.
        tutorial->steps.resize(delays.size());
        for (size_t i = 0; i < delays.size(); ++i) {
            Tutorial::TutorialStep& step = tutorial->steps[i];
            const std::string label = std::to_string(i);
            step.checkDelay = delays[i];
            step.onStart.AddListener([this, label] { journal.push_back(label + ".start"); });
            step.onEnd.AddListener([this, label] { journal.push_back(label + ".end"); });
            // Captures the index rather than a pointer to the Check, so the listener survives a
            // reallocation of checks. The vector must keep a slot for the step as long as it can
            // be asked.
            step.checkFunction.function.AddListener([this, i](BoolReference& r) {
                ++checks[i].asks;
                r.value = checks[i].answer;
            });
        }
        tutorial->tutorialStarted.AddListener([this] { journal.push_back("started"); });
        tutorial->tutorialEnded.AddListener([this] { journal.push_back("ended"); });
        return tutorial;
    }
    void Create() { object->SetActive(true); }

    engine::GameObject* object = nullptr;
    Tutorial* tutorial = nullptr;
    std::vector<Check> checks;
};

TEST_F(TutorialTest, FirstRunStartsWithoutStartingTheFirstStep) {
    MakeTutorial({-1, -1});
    Create();
    Step(5);
    EXPECT_EQ(journal, std::vector<std::string>{"started"});
    EXPECT_FALSE(Tutorial::isComplete());
    EXPECT_TRUE(engine::Ref<engine::GameObject>(object));

    tutorial->StartCurrentStep();
    EXPECT_EQ(journal, (std::vector<std::string>{"started", "0.start"}));
}

TEST_F(TutorialTest, LaterRunEndsAtCreationAndIsGoneOneFrameLater) {
    engine::PreferenceStore::Main().SetInt("tutorial", 1);
    MakeTutorial({0});
    // The Ref turns false once the object is destroyed, while the raw pointer would dangle. It
    // shows that the tutorial ends at activation but its object lives until the next frame.
    engine::Ref<engine::GameObject> ref(object);
    Create();
    EXPECT_EQ(journal, std::vector<std::string>{"ended"});
    EXPECT_TRUE(ref);
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine::PreferenceStore::Main().GetInt("tutorial"), 1);
}

TEST_F(TutorialTest, OnlyAStoredOneIsComplete) {
    struct Case {
        std::optional<int> stored;
        bool complete;
    };
    for (const Case& c : {Case{std::nullopt, false}, Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
        // Removes the value left by the pass before, so that an absent key is really absent.
        engine::PreferenceStore::Main().DeleteKey("tutorial");
        if (c.stored) engine::PreferenceStore::Main().SetInt("tutorial", *c.stored);
        EXPECT_EQ(Tutorial::isComplete(), c.complete) << (c.stored ? std::to_string(*c.stored) : "absent");
    }
    Tutorial::set_isComplete(false);
    // The default of -5 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine::PreferenceStore::Main().GetInt("tutorial", -5), 0);
    Tutorial::set_isComplete(true);
    EXPECT_EQ(engine::PreferenceStore::Main().GetInt("tutorial", -5), 1);
}

TEST_F(TutorialTest, ChecksAreAskedByScaledTime) {
    struct Case {
        float delay;
        float timeScale;
        int frames;
        int asks;
    };
    // With a delay of 2, asks fall on frames 8, 16 and 24. Stopping at frame 23 leaves the time at
    // 5.75 s, so the third ask is missing.
    const Case cases[] = {
        {-1, 1, 40, 0},  // never asked
        {2, 1, 24, 3},   // 6 s in quarters: at 2, 4 and 6 s
        {2, 1, 23, 2},
        {2, 0, 40, 0},   // stopped time never reaches the delay
        {0, 1, 10, 10},  // every frame
        {0, 0, 10, 10},  // every frame, stopped time or not
        {-3, 1, 10, 10}, // any other negative delay: every frame
    };
    for (const Case& c : cases) {
        // Reset first, so the old engine is gone before the new one is built; assigning alone
        // would construct the second while the first still exists.
        engine.reset();
        engine = std::make_unique<engine::Engine>();
        journal.clear();
        // Without this, resize would keep the existing Check and its count from the previous case.
        checks.clear();
        MakeTutorial({c.delay});
        Create();
        engine->set_timeScale(c.timeScale);
        Step(c.frames, kQuarter);
        EXPECT_EQ(checks[0].asks, c.asks) << "delay " << c.delay << ", time scale " << c.timeScale;
    }
}

TEST_F(TutorialTest, APassingCheckMovesOnAtItsNextAsk) {
    MakeTutorial({2, -1});
    Create();
    Step(7, kQuarter);  // 1.75 s
    checks[0].answer = true;
    engine->set_timeScale(0);
    // The check would pass by now, but stopped time never brings the next ask, so the step holds.
    Step(20, kQuarter);
    EXPECT_EQ(journal, std::vector<std::string>{"started"});
    engine->set_timeScale(1);
    // The eighth scaled quarter reaches 2 s. That single ask passes, and the end of step 0 and the
    // start of step 1 fall in the same frame.
    Step(1, kQuarter);  // 2 s of scaled time
    EXPECT_EQ(journal, (std::vector<std::string>{"started", "0.end", "1.start"}));
    EXPECT_EQ(checks[0].asks, 1);
}

TEST_F(TutorialTest, ANeverAskedStepKeepsItsTimeFrozenForTheNext) {
    MakeTutorial({-1, 1});
    Create();
    // Ten seconds pass in a step that is never asked. If they counted, the next step's delay of 1
    // would be reached on its first frame; instead its ask comes on the fourth.
    Step(40, kQuarter);
    tutorial->NextStep();
    Step(3, kQuarter);
    EXPECT_EQ(checks[1].asks, 0);
    Step(1, kQuarter);
    EXPECT_EQ(checks[1].asks, 1);
    EXPECT_EQ(checks[0].asks, 0);
}

TEST_F(TutorialTest, GoingPastTheEndEndsTheTutorialOnTheStepItHeld) {
    MakeTutorial({0, 0});
    Create();
    engine::Ref<engine::GameObject> ref(object);
    // Step 5 does not exist in a list of two, so the current step ends and the tutorial with it.
    // Step 1 gets neither a start nor an end.
    tutorial->GoToStep(5);
    EXPECT_EQ(journal, (std::vector<std::string>{"started", "0.end", "ended"}));
    EXPECT_TRUE(Tutorial::isComplete());
    // Its last frame still asks the step it held, then it is gone.
    Step();
    EXPECT_EQ(checks[0].asks, 1);
    EXPECT_EQ(checks[1].asks, 0);
    EXPECT_FALSE(ref);
}

TEST_F(TutorialTest, GoingBackRunsEarlierStepsAgain) {
    MakeTutorial({-1, -1, -1});
    Create();
    tutorial->GoToStep(2);
    tutorial->GoToStep(0);
    // Each move ends the step it leaves before it starts its target, and a skipped step leaves no
    // entry. The first "0.end" has no "0.start" before it because creation does not start step 0.
    EXPECT_EQ(journal, (std::vector<std::string>{"started", "0.end", "2.start", "2.end", "0.start"}));
}

TEST_F(TutorialTest, BrokenDataIsReportedInsteadOfCrashing) {
    ExpectError("has no steps");
    ExpectError("no step -1");
    MakeTutorial({});
    Create();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no steps"));
    Step(3);
    // With no steps, moving on is already past the end, so the tutorial ends without any step
    // signal.
    tutorial->NextStep();
    EXPECT_EQ(journal, (std::vector<std::string>{"started", "ended"}));

    journal.clear();
    // The first tutorial stored its completion when it ended. Left in place, it would make the
    // second one end at creation instead of starting.
    Tutorial::set_isComplete(false);
    MakeTutorial({-1, -1});
    Create();
    // A negative index is refused, not treated as past the end: step 0 stays current and gets no
    // "0.end".
    tutorial->GoToStep(-1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no step -1"));
    EXPECT_EQ(journal, std::vector<std::string>{"started"});
}

TEST_F(TutorialTest, TheLastListenerToWriteWins) {
    struct Case {
        bool first;
        bool second;
        bool answer;
    };
    // Answers are overwritten, not combined: true followed by false gives false.
    for (const Case& c : {Case{true, false, false}, Case{false, true, true}, Case{true, true, true}}) {
        CheckFunction check;
        check.function.AddListener([c](BoolReference& r) { r.value = c.first; });
        check.function.AddListener([c](BoolReference& r) { r.value = c.second; });
        EXPECT_EQ(check.Invoke(), c.answer) << c.first << " then " << c.second;
    }
    // The shared record is cleared before every ask: a silent listener answers false.
    CheckFunction yes;
    yes.function.AddListener([](BoolReference& r) { r.value = true; });
    CheckFunction silent;
    silent.function.AddListener([](BoolReference&) {});
    EXPECT_TRUE(yes.Invoke());
    EXPECT_FALSE(silent.Invoke());
    EXPECT_FALSE(CheckFunction().Invoke());
}

}  // namespace
