#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

Collider::~Collider() {
    if (_world) _world->ColliderDestroyed(this);
}

RigidBody* Collider::attachedRigidbody() const {
    GameObject* o = gameObject();
    return o ? o->GetComponentInParent<RigidBody>() : nullptr;
}

Bounds Collider::bounds() const { return _world ? _world->ColliderBounds(this) : Bounds{}; }

void Collider::OnActivate() {
    if (PhysicsWorld* w = _world ? _world : PhysicsWorld::Current()) w->AddCollider(this);
}

void Collider::OnDeactivate() {
    if (_world) _world->RemoveCollider(this);
}

void Collider::OnMarkedForDestroy() {
    _leaving = true;
    if (_world) _world->RemoveCollider(this);
}

void Collider::OnDestroy() {
    _leaving = true;
    if (_world) _world->ColliderDestroyed(this);
}

namespace {
MeshCollider::MeshLookup g_meshLookup = nullptr;
}  // namespace

void MeshCollider::SetMeshLookup(MeshLookup lookup) { g_meshLookup = lookup; }

const std::shared_ptr<MeshGeometry>& MeshCollider::hullMesh() const {
    static const std::shared_ptr<MeshGeometry> none;
    if (sharedMesh) return sharedMesh;
    return _points.empty() ? _ownMesh : none;
}

void MeshCollider::OnActivate() {
    // Taken before joining the world, which builds the hull at its next step. Looked up even
    // with a shared mesh, so clearing that falls back to the object's own.
    _ownMesh = g_meshLookup ? g_meshLookup(*gameObject()) : nullptr;
    Collider::OnActivate();
}

void MeshCollider::SetPoints(std::vector<Vec3> points) {
    _points = std::move(points);
    ++_revision;
}

}  // namespace engine
