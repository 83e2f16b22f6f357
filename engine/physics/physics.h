#pragma once

#include "engine/math/vec3.h"
#include "engine/physics/physics_types.h"

#include <initializer_list>
#include <limits>
#include <string_view>

namespace engine {

// The physics services as game code calls them; they act on the current engine's world. Without
// a world they log an error once and report nothing.
class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    [[nodiscard]] static Vec3 gravity();
    static void set_gravity(Vec3 g);

    // The nearest collider the ray meets within maxDistance on the layers of layerMask.
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                        bool ignoreTriggers);
    // Every layer.
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity);

    // Contacts and trigger events between the two colliders stop (or start again). Kept while
    // either moves or is rebuilt, for as long as both exist.
    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    [[nodiscard]] static bool GetIgnoreCollision(const Collider* a, const Collider* b);

    // The layer collision matrix.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    [[nodiscard]] static bool GetIgnoreLayerCollision(int a, int b);
    // -1 when no layer has the name.
    [[nodiscard]] static int NameToLayer(std::string_view name);
    // The mask of the named layers; unknown names add nothing.
    [[nodiscard]] static uint32_t GetMask(std::initializer_list<std::string_view> layerNames);
};

}  // namespace engine
