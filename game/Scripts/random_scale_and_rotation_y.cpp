/*
 * Varies the object's direct children in two separate passes, one that spreads them out and one
 * that turns, scales and grounds them. Both take their randomness from SignedDraw or the engine's
 * generator and walk a copied list of children. Spreading puts every child back at the group's
 * height, so it has to run before Invoke for the props to end up on the ground.
 */
#include "game/Scripts/random_scale_and_rotation_y.h"

#include "engine/core/random.h"
#include "engine/math/quat.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_types.h"

#include <vector>

namespace {
constexpr float kGroundRay = 1000;

// The children as they stand when a pass begins.
std::vector<engine::Transform*> Children(const engine::Transform& parent) {
    return {parent.children().begin(), parent.children().end()};
}
}  // namespace

float RandomScaleAndRotationY::SignedDraw() {
    const float u = engine::Random::Value();
    const float s = engine::Random::Value();
    // A magnitude of 0.3 with a second draw of 0.7 gives -0.3.
    return s < 0.5f ? u : -u;
}

engine::Vec3 RandomScaleAndRotationY::Randomize(engine::Vec3 value) {
    // Separate statements fix the order of the draws as x, y, z. A component of 0 stays 0 but
    // still uses up its two draws.
    const float x = value.x * SignedDraw();
    const float y = value.y * SignedDraw();
    const float z = value.z * SignedDraw();
    return {x, y, z};
}

void RandomScaleAndRotationY::Invoke() {
    for (engine::Transform* child : Children(*transform())) {
        child->set_rotation(engine::Quat::Euler(Randomize(rotationOffset)));
        // One factor for all three axes keeps the proportions: base 1 with offset 0.2 gives a
        // scale between 0.8 and 1.2. Scale and rotation are replaced, not added to, so repeated
        // passes do not build up.
        const float k = scaleBase + engine::Random::Range(-scaleOffset, scaleOffset);
        child->set_localScale({k, k, k});
        MoveToGround(*child);
    }
}

void RandomScaleAndRotationY::RandomSpray() {
    const engine::Vec3 centre = transform()->position();
    for (engine::Transform* child : Children(*transform())) {
        const float x = size.x * SignedDraw();
        const float z = size.y * SignedDraw();
        child->set_position(centre + engine::Vec3{x, 0, z});
    }
}

void RandomScaleAndRotationY::MoveToGround(engine::Transform& child) {
    engine::RaycastHit hit;
    // The ray starts at the child's own position, so ground above that point is not found. Trigger
    // volumes are ignored, or a prop could come to rest on one.
    if (engine::Physics::Raycast(child.position(), engine::Vec3{0, -1, 0}, kGroundRay, engine::kAllLayers, hit,
                                 engine::QueryTriggerInteraction::Ignore))
        child.set_position(hit.point);
}

void RandomScaleAndRotationY::Register(engine::TypeBuilder<RandomScaleAndRotationY>& t) {
    t.Name("RandomScaleAndRotationY")
        .GameLogic()
        .Field("scaleBase", &RandomScaleAndRotationY::scaleBase)
        .Field("scaleOffset", &RandomScaleAndRotationY::scaleOffset)
        .Field("rotationOffset", &RandomScaleAndRotationY::rotationOffset)
        .Field("size", &RandomScaleAndRotationY::size)
        .EntryPoint("Invoke", &RandomScaleAndRotationY::Invoke)
        .EntryPoint("RandomSpray", &RandomScaleAndRotationY::RandomSpray);
}

CROSSWIRE_REGISTER(RandomScaleAndRotationY)
