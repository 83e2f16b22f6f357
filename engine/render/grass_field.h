#pragma once

#include "engine/core/active_registry.h"
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mat4.h"
#include "engine/render/mesh.h"
#include "engine/render/types.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A stretch of ground where no tuft grows (a firing position, a road): a rectangle in x and z
// around its centre, whose edge thins out over a metre and a half instead of stopping in a line.
struct GrassClearing {
    float x = 0, z = 0;
    float halfX = 1, halfZ = 1;
};

// Tufts of grass on the ground round the drawing camera, without objects of their own: the
// ground is cut into square cells, and each holds a tuft or not, and where in the cell, turned and
// sized how, by a hash of the cell alone. The same spot so shows the same tuft however the camera
// comes to it, and nothing here draws from the game's random numbers.
class GrassField final : public Component {
public:
    GrassField();
    GrassField(const GrassField&) = default;
    ~GrassField() override;

    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    // Metres round the camera that carry tufts, and a cell's side.
    float radius = 16;
    float spacing = 0.8f;
    // The share of cells holding a tuft at the highest picture quality; lower qualities keep
    // fewer of the same tufts.
    float density = 0.7f;
    // The ground's height, where the tufts stand.
    float height = 0;
    float minScale = 0.7f;
    float maxScale = 1.3f;
    int seed = 1;
    std::vector<GrassClearing> clearings;

    // The player's grass setting: off, nothing is drawn.
    [[nodiscard]] bool shown() const { return _shown; }
    void set_shown(bool value) { _shown = value; }

    // Calls f(model) for each tuft within `radius` of (x, z) at `share` (0..1) of the density.
    // Cells are visited in a fixed order; a bad layout (no spacing, no radius) grows nothing.
    template <typename F>
    void ForEachTuft(float x, float z, float share, F&& f) const;

    void OnActivate() override;
    void OnDeactivate() override;

private:
    // Whether no tuft grows at (x, z); `chance` (0..1, the cell's own) decides in a clearing's edge.
    [[nodiscard]] bool Cleared(float x, float z, float chance) const;
    static float Unit(std::uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }
    static std::uint32_t Hash(std::int32_t ix, std::int32_t iz, std::uint32_t seed, std::uint32_t salt);

    bool _shown = true;
    RegistrySlot _slot;
};

template <typename F>
void GrassField::ForEachTuft(float x, float z, float share, F&& f) const {
    if (!(spacing > 0.05f) || !(radius > 0) || !(share > 0) || !std::isfinite(x) || !std::isfinite(z)) return;
    // More cells than this round one camera would be a layout mistake, not a meadow.
    const float reach = std::fmin(radius, spacing * 200.0f);
    const float keep = density * std::fmin(share, 1.0f);
    const auto first = [this](float v) { return static_cast<std::int32_t>(std::floor(v / spacing)); };
    const std::int32_t x0 = first(x - reach), x1 = first(x + reach), z0 = first(z - reach), z1 = first(z + reach);
    for (std::int32_t iz = z0; iz <= z1; ++iz) {
        for (std::int32_t ix = x0; ix <= x1; ++ix) {
            if (Unit(Hash(ix, iz, static_cast<std::uint32_t>(seed), 0)) >= keep) continue;
            const float px = (static_cast<float>(ix) + Unit(Hash(ix, iz, static_cast<std::uint32_t>(seed), 1))) * spacing;
            const float pz = (static_cast<float>(iz) + Unit(Hash(ix, iz, static_cast<std::uint32_t>(seed), 2))) * spacing;
            const float dx = px - x, dz = pz - z;
            if (dx * dx + dz * dz > reach * reach || Cleared(px, pz, Unit(Hash(ix, iz, static_cast<std::uint32_t>(seed), 5)))) continue;
            const float yaw = Unit(Hash(ix, iz, static_cast<std::uint32_t>(seed), 3)) * 3.14159265f;  // half a turn about y
            const float s = minScale + (maxScale - minScale) * Unit(Hash(ix, iz, static_cast<std::uint32_t>(seed), 4));
            f(Mat4::Pose(px, height, pz, 0, std::sin(yaw), 0, std::cos(yaw), s, s, s));
        }
    }
}

}  // namespace engine
