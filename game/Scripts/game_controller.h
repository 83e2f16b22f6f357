#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"

// Turns the map's events into its two outcomes. Keeps no outcome: every qualifying call raises
// its signal again, and what a win or a loss shows is wired to the signals in the scene.
class GameController : public engine::Component {
public:
    // Set in the scene.
    engine::Signal<> onWin;
    engine::Signal<> onLose;
    // The map teaches the game first: on it a win also waits for the completed tutorial. A map
    // without the tutorial (the training range) turns this off, or it could not be won before
    // the battlefield's tutorial is done.
    bool tutorialFirst = true;

    // A count of 0 wins, but only once the first-run tutorial is complete where tutorialFirst.
    void WinCheck(int enemyCount);
    void Win();
    // Raises onLose after `delay` seconds of scaled time (at the earliest next frame); ends
    // without a loss if the object is deactivated meanwhile.
    void Lose(float delay);

    static void Register(engine::TypeBuilder<GameController>& t);

private:
    engine::Routine LoseAfter(float delay);
};
