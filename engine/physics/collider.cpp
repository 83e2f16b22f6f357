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

void MeshCollider::SetPoints(std::vector<Vec3> points) {
    _points = std::move(points);
    ++_revision;
}

}  // namespace engine
