#pragma once

#include "engine/core/component.h"
#include "engine/math/vec3.h"
#include "engine/physics/physics_types.h"

#include <vector>

namespace engine {

class PhysicsWorld;
class RigidBody;
namespace physics_detail {
struct Actor;
}

// A shape in the physics world. Without a rigid body on its object or an ancestor it is static;
// with one, it is part of that body. On a trigger nothing collides: it reports what overlaps it.
class Collider : public Component {
public:
    enum class Kind { Box, Sphere, Capsule, Mesh };

    Collider() = default;
    Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger), center(other.center) {}
    ~Collider() override;

    bool isTrigger = false;
    // Centre of the shape in the object's own space.
    Vec3 center;

    [[nodiscard]] virtual Kind kind() const = 0;
    // The body this collider belongs to (on its object or the nearest ancestor), or null.
    [[nodiscard]] RigidBody* attachedRigidbody() const;
    // World bounds as the physics world last placed the shape; zero size when it is not in it.
    [[nodiscard]] Bounds bounds() const;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnMarkedForDestroy() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* _world = nullptr;
    physics_detail::Actor* _actor = nullptr;
    int _child = -1;          // index in the actor's shape
    int _pairs = 0;           // tracked touching pairs this collider is part of
    int _ignores = 0;         // IgnoreCollision entries naming it
    bool _registered = false; // listed by the world (active and enabled)
    bool _leaving = false;    // marked for destruction: never joins the world again
};

class BoxCollider final : public Collider {
public:
    Vec3 size = Vec3::one();
    [[nodiscard]] Kind kind() const override { return Kind::Box; }
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;
    [[nodiscard]] Kind kind() const override { return Kind::Sphere; }
};

class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    // End to end, caps included.
    float height = 2.0f;
    // The long axis: 0 = x, 1 = y, 2 = z.
    int direction = 1;
    [[nodiscard]] Kind kind() const override { return Kind::Capsule; }
};

// A convex hull around a set of points in the object's own space (centre is not applied).
class MeshCollider final : public Collider {
public:
    [[nodiscard]] Kind kind() const override { return Kind::Mesh; }
    void SetPoints(std::vector<Vec3> points);
    [[nodiscard]] const std::vector<Vec3>& points() const { return _points; }
    // Bumped by SetPoints, so the world knows to rebuild the hull.
    [[nodiscard]] uint32_t revision() const { return _revision; }

private:
    std::vector<Vec3> _points;
    uint32_t _revision = 0;
};

}  // namespace engine
