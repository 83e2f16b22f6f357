#pragma once

#include "engine/core/component.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"

// The desktop's pause key (Esc) as a signal for the scene: the pause menu listens to it the way
// its on-screen pause button's click does.
class PauseKey : public engine::Component {
public:
    engine::Signal<> onPause;

    static void Register(engine::TypeBuilder<PauseKey>& t);

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    void Pressed() { onPause.Invoke(); }
};
