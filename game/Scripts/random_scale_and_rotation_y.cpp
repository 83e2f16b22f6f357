/*
 * Scatters, turns, sizes and grounds the children of one group, drawing every random number from a
 * single seeded stream. Scatter runs the whole sequence: reseed, make the copies once, spray the
 * positions, then Invoke for rotation, scale and drop. Spraying has to come before Invoke, since
 * each drop ray starts from the child's sprayed position. Adding, removing or reordering a draw
 * changes the layout that a seed produces.
 */
#include "game/Scripts/random_scale_and_rotation_y.h"

#include "engine/core/error.h"
#include "engine/data/scene_file.h"
#include "engine/math/quat.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_types.h"

#include <vector>

namespace {
constexpr float kGroundRay = 1000;
// How far below a prop's surface the ray goes on, to start outside it.
constexpr float kPassThrough = 0.01f;

// The children as they stand when a pass begins.
std::vector<engine::Transform*> Children(const engine::Transform& parent) {
    return {parent.children().begin(), parent.children().end()};
}
}  // namespace

// Seeded here too, so Invoke or RandomSpray called without Scatter still draws from the group's
// seed; such calls continue the stream rather than restart it.
void RandomScaleAndRotationY::OnCreate() { _random.Seed(static_cast<uint64_t>(seed)); }

void RandomScaleAndRotationY::OnStart() {
    if (count > 0) Scatter();
}

void RandomScaleAndRotationY::MakeCopies() {
    if (_copiesMade || count <= 0) return;
    _copiesMade = true;
    if (prefabs.empty()) throw engine::Error("RandomScaleAndRotationY on '" + gameObject()->name + "': a count of " +
                                             std::to_string(count) + " props but no prefabs to copy");
    for (int i = 0; i < count; ++i) {
        // An empty entry still uses up its draw and its turn, so the group then gets fewer than
        // count copies.
        const auto& prefab = prefabs[static_cast<size_t>(_random.Range(0, static_cast<int>(prefabs.size())))];
        if (prefab) engine::Instantiate(*prefab, transform());
    }
}

void RandomScaleAndRotationY::Scatter() {
    _random.Seed(static_cast<uint64_t>(seed));
    MakeCopies();
    RandomSpray();
    Invoke();
}

// Takes two draws per call: 0.3 followed by 0.7 gives -0.3, while 0.3 followed by 0.2 gives 0.3.
float RandomScaleAndRotationY::SignedDraw() {
    const float u = _random.Value();
    const float s = _random.Value();
    return s < 0.5f ? u : -u;
}

engine::Vec3 RandomScaleAndRotationY::Randomize(engine::Vec3 value) {
    // Separate statements fix the order of the draws as x, y, z, which the seeded layout depends
    // on.
    const float x = value.x * SignedDraw();
    const float y = value.y * SignedDraw();
    const float z = value.z * SignedDraw();
    return {x, y, z};
}

void RandomScaleAndRotationY::Invoke() {
    for (engine::Transform* child : Children(*transform())) {
        child->set_rotation(engine::Quat::Euler(Randomize(rotationOffset)));
        // One factor for all three axes keeps the prop's proportions: a base of 1 with an offset
        // of 0.2 gives 0.8 to 1.2.
        const float k = scaleBase + _random.Range(-scaleOffset, scaleOffset);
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

void RandomScaleAndRotationY::MoveToGround(engine::Transform& child) const {
    // A prop already on the ground below is passed through, so props never stack on each other.
    engine::Vec3 from = child.position();
    float left = kGroundRay;
    engine::RaycastHit hit;
    while (left > 0 && engine::Physics::Raycast(from, engine::Vec3{0, -1, 0}, left, engine::kAllLayers, hit,
                                                engine::QueryTriggerInteraction::Ignore)) {
        // A hit without a transform counts as ground; only the group's own props are passed
        // through.
        if (!hit.transform || !hit.transform->IsChildOf(*transform())) {
            child.set_position(hit.point);
            return;
        }
        from = hit.point + engine::Vec3{0, -kPassThrough, 0};
        // The distance covered comes off the budget, so the loop ends: a prop hit after 40 units
        // leaves 959.99.
        left -= hit.distance + kPassThrough;
    }
}

void RandomScaleAndRotationY::Register(engine::TypeBuilder<RandomScaleAndRotationY>& t) {
    t.Name("RandomScaleAndRotationY")
        .Field("scaleBase", &RandomScaleAndRotationY::scaleBase)
        .Field("scaleOffset", &RandomScaleAndRotationY::scaleOffset)
        .Field("rotationOffset", &RandomScaleAndRotationY::rotationOffset)
        .Field("size", &RandomScaleAndRotationY::size)
        .Field("prefabs", &RandomScaleAndRotationY::prefabs)
        .Field("count", &RandomScaleAndRotationY::count)
        .Field("seed", &RandomScaleAndRotationY::seed)
        .EntryPoint("Invoke", &RandomScaleAndRotationY::Invoke)
        .EntryPoint("RandomSpray", &RandomScaleAndRotationY::RandomSpray)
        .EntryPoint("Scatter", &RandomScaleAndRotationY::Scatter);
}

CROSSWIRE_REGISTER(RandomScaleAndRotationY)
