#pragma once

#include <functional>

namespace engine {

// The scale the 3D scene is rendered at, relative to the window (the UI always draws at full
// size). Settings code sets it; the renderer plugs in as the target and follows it. Headless runs
// have no target, so setting it only records the value.
class RenderScale {
public:
    static constexpr float kMin = 0.1f;
    static constexpr float kMax = 1.0f;

    // The scale a request turns into: clamped to [kMin, kMax], since 0 would leave an empty
    // render target; a value that is not a number gives kMax.
    [[nodiscard]] static float Clamp(float requested);

    // Applies the clamped request and tells the target.
    static void Set(float requested);
    // The scale in effect (kMax until the first Set).
    [[nodiscard]] static float current();

    using Target = std::function<void(float scale)>;
    // Replaces what follows the scale (the renderer); it is told the current scale at once.
    // An empty function unplugs it.
    static void SetTarget(Target target);
};

}  // namespace engine
