#pragma once

#include <cstdint>

namespace engine {

// The current engine's clock.
class Time {
public:
    // Scaled frame time (the fixed step inside a physics step).
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void set_fixedDeltaTime(float seconds);
    // Scaled seconds since the engine started.
    static double time();
    static double unscaledTime();
    static float timeScale();
    static void set_timeScale(float scale);
    static uint64_t frameCount();
    static bool inPhysicsStep();
};

}  // namespace engine
