#pragma once

#include "engine/core/time.h"
#include "engine/data/registry.h"

// The platform's clock, with a time scale that respects the global pause: a scale set while an
// advert is up waits in AdsHandler::timeBuffer and applies when the pause ends.
class Time {
public:
    [[nodiscard]] static float deltaTime() { return engine::Time::deltaTime(); }
    [[nodiscard]] static float unscaledDeltaTime() { return engine::Time::unscaledDeltaTime(); }
    [[nodiscard]] static float fixedDeltaTime() { return engine::Time::fixedDeltaTime(); }
    [[nodiscard]] static double time() { return engine::Time::time(); }
    [[nodiscard]] static double unscaledTime() { return engine::Time::unscaledTime(); }

    // The live scale: 0 while the pause is on, whatever was set meanwhile.
    [[nodiscard]] static float timeScale() { return engine::Time::timeScale(); }
    static void set_timeScale(float value);

    static void Register(engine::TypeBuilder<Time>& t);
};
