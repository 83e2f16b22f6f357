#pragma once

#include "engine/core/component.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"

// Raises a signal every few minutes of play: scaled time, so a paused game or an inactive object
// counts nothing.
class DelayedInvoke : public engine::Component {
public:
    void OnFrame() override;

    static void Register(engine::TypeBuilder<DelayedInvoke>& t);

    // Interval in minutes.
    int delayMin = 5;
    // Raised once per interval.
    engine::Signal<> invoke;

private:
    // Seconds of scaled time since the last raise (or since creation).
    float time = 0;
};
