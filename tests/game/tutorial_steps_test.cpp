#include "tests/game/battlefield_fixture.h"

#include "game/Scripts/Player/player.h"
#include "game/Scripts/Ptyr/ptyr.h"
#include "game/TutorialManager/tutorial.h"

#include "engine/core/game_object.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Varnelo::TutorialManager::Tutorial;

constexpr int kScopeStep = 4;
constexpr int kBackToLauncherStep = 11;

// The shipped tutorial on a first run, taken up at one of its steps.
class TutorialStepsTest : public game_testing::BattlefieldFixture {
protected:
    Tutorial* Steps() const { return At("Tutorial")->GetComponent<Tutorial>(); }
    Ptyr* StartLauncher() const { return At("Launcher")->GetComponent<Ptyr>(); }
    Player* ThePlayer() const { return At("Player")->GetComponent<Player>(); }
    bool HintShown(const std::string& id) const { return At("Tutorial/Hint/" + id)->activeSelf(); }
    bool FireMasked() const { return At("HUD/Fire/Tutorial Mask")->activeSelf(); }
    // A finger held on a control for a frame, as a player presses it.
    void Press(const std::string& path) {
        const engine::Vec2 at = engine::InputSimulator::CenterOf(*At(path)->GetComponent<engine::RectTransform>());
        engine::InputSimulator::PointerDown(1, at);
        Step();
        engine::InputSimulator::PointerUp(1, at);
        Step();
    }

    // Seated as the "Use" control seats the player, with the scope's hint up.
    void SitDown() {
        StartLauncher()->OnUse(ThePlayer());
        Steps()->GoToStep(kScopeStep);
        Step();
        ASSERT_TRUE(HintShown("TutorialScope"));
    }
};

// "Fire" while the seat animation still runs would not bring the scope up: the control (and its
// mask) wait for the seat, so the hint cannot move on while the player is not in the scope.
TEST_F(TutorialStepsTest, TheScopeStepWaitsForTheSeatBeforeFireCounts) {
    SitDown();
    EXPECT_FALSE(FireMasked()) << "not yet seated";
    Press("HUD/Fire");
    Step(5);
    EXPECT_TRUE(HintShown("TutorialScope")) << "a press the launcher ignores passed the step";
    EXPECT_FALSE(StartLauncher()->focus());

    StepSeconds(1.0f);
    EXPECT_TRUE(FireMasked()) << "seated: the control is on";
    Press("HUD/Fire");
    StepSeconds(1.0f);
    EXPECT_TRUE(StartLauncher()->focus()) << "the press brought the scope up";
    EXPECT_TRUE(HintShown("TutorialAim"));
    EXPECT_FALSE(HintShown("TutorialScope"));
}

// Got up from the launcher, the player stands right behind it, below the level view: the step
// that waits to see it asks to look down and shows where to drag, rather than to walk up to it.
TEST_F(TutorialStepsTest, AfterGettingUpTheHintAsksToLookDownAtTheLauncher) {
    Steps()->GoToStep(kBackToLauncherStep);
    Step();
    EXPECT_TRUE(HintShown("TutorialLookDown"));
    EXPECT_FALSE(HintShown("TutorialWalk"));
    EXPECT_TRUE(At("HUD/DragArea/Tutorial Mask")->activeSelf());
    EXPECT_FALSE(At("HUD/Move/Tutorial Mask")->activeSelf()) << "the stick stays on, unmarked";
}

}  // namespace
