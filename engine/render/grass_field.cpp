/*
 * Enters active grass fields in a shared registry and gives the tuft loop its two per-cell
 * answers: a repeatable hash, and whether a clearing keeps the spot bare.
 */
#include "engine/render/grass_field.h"

#include "engine/math/bit_mix.h"
#include "engine/render/render_registry.h"

namespace engine {

GrassField::GrassField() = default;

GrassField::~GrassField() { detail::GrassFields().Remove(_slot); }

void GrassField::OnActivate() { detail::GrassFields().Add(this, _slot); }

void GrassField::OnDeactivate() { detail::GrassFields().Remove(_slot); }

bool GrassField::Cleared(float x, float z, float chance) const {
    constexpr float kEdge = 1.5f;
    for (const GrassClearing& c : clearings) {
        // The larger overshoot past the two half sides, zero or less inside: with halfX 1, a point
        // 1.6 out in x gives 0.6.
        const float outside = std::fmax(std::fabs(x - c.x) - c.halfX, std::fabs(z - c.z) - c.halfZ);
        // At 0.75 m outside, only cells with a chance above 0.5 are cleared, so about half the
        // tufts stay.
        if (outside <= 0 || outside < kEdge * chance) return true;
    }
    return false;
}

std::uint32_t GrassField::Hash(std::int32_t ix, std::int32_t iz, std::uint32_t seed, std::uint32_t salt) {
    // Unsigned products wrap, so negative cells hash as well as positive ones; `salt` draws
    // separate values for one cell.
    std::uint32_t h = static_cast<std::uint32_t>(ix) * 0x8da6b343u ^ static_cast<std::uint32_t>(iz) * 0xd8163841u ^
                      seed * 0xcb1ab31fu ^ salt * 0x9e3779b9u;
    return MixBits(h);
}

}  // namespace engine
