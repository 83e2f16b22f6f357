/*
 * Passes the static physics calls of game code on to the world that World() looks up afresh on
 * each call, so nothing is cached here. Without a world the setters do nothing and the getters
 * give fixed answers: the usual 9.81 downward gravity, no hit, nothing ignored, layer -1, an empty
 * mask. The Raycast overloads end in the first one.
 */
#include "engine/physics/physics.h"

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

// Without a world there is nothing to hit and nothing to change.
PhysicsWorld* World() { return PhysicsWorld::Current(); }

}  // namespace

Vec3 Physics::gravity() {
    PhysicsWorld* w = World();
    return w ? w->gravity() : Vec3{0, -9.81f, 0};
}

void Physics::set_gravity(Vec3 g) {
    if (PhysicsWorld* w = World()) w->set_gravity(g);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                      QueryTriggerInteraction triggers) {
    // Cleared before the world is looked up, so a false return never leaves an earlier cast's hit
    // behind.
    hit = RaycastHit{};
    PhysicsWorld* w = World();
    return w && w->Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                      bool ignoreTriggers) {
    return Raycast(origin, direction, maxDistance, layerMask, hit,
                   ignoreTriggers ? QueryTriggerInteraction::Ignore : QueryTriggerInteraction::Collide);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
    return Raycast(origin, direction, maxDistance, kAllLayers, hit, QueryTriggerInteraction::Collide);
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (PhysicsWorld* w = World()) w->IgnoreCollision(a, b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
    PhysicsWorld* w = World();
    return w && w->IsIgnored(a, b);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    // The world stores which layers do collide, the opposite sense of ignore.
    if (PhysicsWorld* w = World()) w->SetLayersCollide(a, b, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* w = World();
    return w && !w->LayersCollide(a, b);
}

int Physics::NameToLayer(std::string_view name) {
    PhysicsWorld* w = World();
    return w ? w->LayerOf(name) : -1;
}

uint32_t Physics::GetMask(std::initializer_list<std::string_view> layerNames) {
    uint32_t mask = 0;
    // The -1 of an unknown name must not reach the shift. Names on layers 0 and 3 give 1 | 8 = 9.
    for (std::string_view n : layerNames)
        if (const int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return mask;
}

}  // namespace engine
