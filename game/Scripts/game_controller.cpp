/*
 * Raises the win and loss signals, at once for a win and through a waiting routine for a loss.
 */
#include "game/Scripts/game_controller.h"

#include "game/TutorialManager/tutorial.h"

void GameController::WinCheck(int enemyCount) {
    // With tutorialFirst off the tutorial is not consulted at all. A negative count does not win.
    if (enemyCount == 0 && (!tutorialFirst || Varnelo::TutorialManager::Tutorial::isComplete())) onWin.Invoke();
}

// Skips both the count and the tutorial condition.
void GameController::Win() { onWin.Invoke(); }

void GameController::Lose(float delay) { StartRoutine(LoseAfter(delay)); }

// Takes the delay by value, so the suspended routine does not depend on Lose's argument.
engine::Routine GameController::LoseAfter(float delay) {
    co_await engine::WaitSeconds(delay);
    onLose.Invoke();
}

void GameController::Register(engine::TypeBuilder<GameController>& t) {
    t.Name("GameController")
        .Field("onWin", &GameController::onWin)
        .Field("onLose", &GameController::onLose)
        .Field("tutorialFirst", &GameController::tutorialFirst)
        .EntryPoint("WinCheck", &GameController::WinCheck)
        .EntryPoint("Win", &GameController::Win)
        .EntryPoint("Lose", &GameController::Lose);
}

CROSSWIRE_REGISTER(GameController)
