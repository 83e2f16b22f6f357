/*
 * Records the first win or loss: Frame notices a new build index, and Attach then subscribes
 * Decide to that scene's controllers.
 */
#include "app/outcome_watch.h"

#include "engine/core/engine.h"
#include "engine/data/scene_manager.h"
#include "game/Scripts/game_controller.h"

namespace app {

void OutcomeWatch::Frame() {
    const int scene = engine::SceneManager::activeScene().buildIndex;
    if (scene == _scene) return;
    _scene = scene;
    Attach();
}

void OutcomeWatch::Attach() {
    for (GameController* c : engine::FindObjectsOfType<GameController>()) {
        c->onWin.AddListener([this] { Decide("win"); });
        c->onLose.AddListener([this] { Decide("lose"); });
    }
}

void OutcomeWatch::Decide(const char* result) {
    // Later announcements are ignored: a loss after a win leaves "win".
    if (_result.empty()) _result = result;
}

}  // namespace app
