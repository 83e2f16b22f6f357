#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// A set of physics layers, as a ray cast or a blast volume sees them. Data writes it as a
// number or as a list of layer names (["Default", "Ground", "Enemy"]), so a scene reads by the
// names the physics settings give the layers.
struct LayerMask {
    uint32_t value = 0xffffffffu;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : value(bits) {}
    [[nodiscard]] constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer & 1u) != 0; }
    constexpr operator uint32_t() const { return value; }  // NOLINT: a mask is used where the physics takes bits
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

// Layer names for data: the physics settings own the names, the data layer (below the physics)
// asks through the resolver the runtime installs.
class Layers {
public:
    using Resolver = int (*)(std::string_view name);

    // The layer (0..31) of that name, or -1 when no resolver is installed or no layer has it.
    [[nodiscard]] static int NameToLayer(std::string_view name);
    static void SetResolver(Resolver resolver) { _resolver = resolver; }
    [[nodiscard]] static Resolver resolver() { return _resolver; }

private:
    static inline Resolver _resolver = nullptr;
};

}  // namespace engine
