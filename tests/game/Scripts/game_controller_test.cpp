#include "tests/game/game_fixture.h"

#include "game/Scripts/game_controller.h"
#include "game/TutorialManager/tutorial.h"

#include <gtest/gtest.h>

namespace {

using Varnelo::TutorialManager::Tutorial;

class GameControllerTest : public game_testing::GameFixture {
protected:
    GameControllerTest() {
        controller = Make("GameController")->AddComponent<GameController>();
        controller->onWin.AddListener([this] { ++wins; });
        controller->onLose.AddListener([this] { ++losses; });
    }

    // Frames of a quarter second until the loss arrives; -1 when it does not within `limit`.
    int FramesUntilLoss(int limit) {
        // `losses` must be 0 on entry, or the first frame already counts as the arrival.
        for (int frame = 1; frame <= limit; ++frame) {
            Step(1, 0.25f);
            if (losses > 0) return frame;
        }
        return -1;
    }

    GameController* controller = nullptr;
    int wins = 0;
    int losses = 0;
};

// On a map without the tutorial (tutorialFirst off) a zero count wins whether or not it was done.
TEST_F(GameControllerTest, WinsOnlyOnAZeroCountAfterTheTutorial) {
    struct Case {
        bool tutorialFirst;
        bool tutorialDone;
        int count;
        int wins;
    };
    for (const Case& c : {Case{true, false, 0, 0}, Case{true, false, 1, 0}, Case{true, true, 1, 0}, Case{true, true, 0, 1},
                          Case{false, false, 0, 1}, Case{false, false, 1, 0}, Case{false, true, 0, 1}}) {
        wins = 0;
        controller->tutorialFirst = c.tutorialFirst;
        Tutorial::set_isComplete(c.tutorialDone);
        controller->WinCheck(c.count);
        EXPECT_EQ(wins, c.wins) << "tutorial first " << c.tutorialFirst << ", done " << c.tutorialDone << ", count " << c.count;
    }
    controller->tutorialFirst = true;
    // Nothing is remembered: every qualifying report wins again, and Win needs no condition.
    controller->WinCheck(0);
    controller->Win();
    EXPECT_EQ(wins, 3);
}

TEST_F(GameControllerTest, LoseWithoutDelayArrivesNextFrame) {
    controller->Lose(0);
    EXPECT_EQ(losses, 0);
    Step();
    EXPECT_EQ(losses, 1);
}

TEST_F(GameControllerTest, LoseWaitsInScaledTime) {
    controller->Lose(3);
    // 3 s in frames of 0.25 s is 12 frames.
    EXPECT_EQ(FramesUntilLoss(40), 12);

    // Two seconds of stopped time (an advert) make the wait two seconds longer.
    losses = 0;
    controller->Lose(3);
    Step(4, 0.25f);
    engine->set_timeScale(0);
    Step(8, 0.25f);
    engine->set_timeScale(1);
    // One second passed before the stop, so 2 s or 8 frames remain. Had the stopped frames
    // counted, the loss would have come already and the result would be 1.
    EXPECT_EQ(FramesUntilLoss(40), 8);
}

TEST_F(GameControllerTest, EveryLoseRaisesAndDeactivationCancels) {
    controller->Lose(0.5f);
    controller->Lose(0.5f);
    StepSeconds(1);
    EXPECT_EQ(losses, 2);

    controller->Lose(1);
    controller->gameObject()->SetActive(false);
    StepSeconds(2);
    // The wait was dropped, not paused: two more active seconds must not bring the third loss.
    controller->gameObject()->SetActive(true);
    StepSeconds(2);
    EXPECT_EQ(losses, 2);
}

}  // namespace
