#pragma once

#include "engine/core/component.h"
#include "engine/render/render_registry.h"
#include "engine/render/renderer.h"

namespace engine {

// The scene's sun and its surroundings: a directional light shining along its object's
// forward axis, the ambient light, fog and the sky gradient. One light is used at a time (the
// earliest activated that is still active); without one the render system's default applies.
class Light final : public Component {
public:
    Light();
    Light(const Light&) = default;
    ~Light() override;

    Color color{1.0f, 0.96f, 0.90f, 1.0f};
    float intensity = 1.0f;
    Color ambient{0.38f, 0.40f, 0.45f, 1.0f};
    FogMode fog = FogMode::None;
    Color fogColor{0.78f, 0.83f, 0.88f, 1.0f};
    float fogDensity = 0.01f;  // exponential fog, per unit of distance
    float fogStart = 50.0f;    // linear fog
    float fogEnd = 400.0f;
    Color skyTop{0.30f, 0.48f, 0.78f, 1.0f};
    Color skyBottom{0.78f, 0.83f, 0.88f, 1.0f};
    Color groundBounce{0.62f, 0.52f, 0.40f, 1.0f};  // ambient on faces turned down
    float exposure = 1.0f;
    float sunSize = 0.6f;  // degrees
    Color hillsColor{0.55f, 0.60f, 0.62f, 1.0f};
    float hillsHeight = 0.0f;  // degrees over the horizon; 0: no hills
    float hillsSeed = 1.0f;

    // The renderer's environment as this light describes it.
    [[nodiscard]] Environment environment() const;

    void OnActivate() override;
    void OnDeactivate() override;

private:
    RegistrySlot _slot;
};

}  // namespace engine
