#pragma once

#include "engine/core/component.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"

#include <string>
#include <vector>

// Turns named animation events into signals wired in the scene.
class AnimatorEventHandler : public engine::Component {
public:
    struct AnimatorEvent {
        // The event name that animations send.
        std::string name;
        // Raised when an event of that name arrives.
        engine::Signal<> onEvent;

        static void Register(engine::TypeBuilder<AnimatorEvent>& t);
    };

    std::vector<AnimatorEvent> events;

    // Called by the object's animation events: raises every entry named exactly `name`, in
    // list order; an unknown name raises nothing.
    void OnEvent(const std::string& name);

    static void Register(engine::TypeBuilder<AnimatorEventHandler>& t);
};
