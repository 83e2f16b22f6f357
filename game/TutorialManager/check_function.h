#pragma once

#include "game/TutorialManager/bool_reference.h"

#include "engine/core/signal.h"
#include "engine/data/registry.h"

namespace Varnelo::TutorialManager {

// A tutorial step's question to the game. Every listener of `function` receives the one shared
// `result` record and may write it; the last write wins.
struct CheckFunction {
    // Shared by every check of every step: only one check runs at a time.
    static BoolReference result;

    engine::Signal<BoolReference&> function;

    // Clears `result`, asks the listeners and returns their answer (false without listeners).
    bool Invoke();

    static void Register(engine::TypeBuilder<CheckFunction>& t);
};

}  // namespace Varnelo::TutorialManager
