#pragma once

#include "engine/core/component.h"
#include "engine/math/mesh_geometry.h"
#include "engine/math/vec3.h"
#include "engine/physics/physics_types.h"

#include <memory>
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
    Collider(const Collider&) = delete;  // copies go through the registry's field table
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

// A convex hull in the object's own space (centre is not applied), scaled with the object. It is
// built around the first of these that is there: `sharedMesh`; the points given to SetPoints;
// the mesh of a MeshRenderer on the same object, taken when the collider activates. With none
// of them it logs an error naming its object and collides with nothing. A static one that is not
// `convex` is the mesh's own triangles instead (the ground's relief, whose hull would fill its
// valleys); a body cannot move such a surface, so on a body it stays a hull and says so once.
class MeshCollider final : public Collider {
public:
    bool convex = true;
    // How a collider finds its object's own mesh. Physics cannot name the renderer's types, so
    // the runtime installs this; without one a collider has only what it is given.
    using MeshLookup = std::shared_ptr<MeshGeometry> (*)(const GameObject& object);
    static void SetMeshLookup(MeshLookup lookup);

    // Replacing it rebuilds the hull at the next physics step; so does a change of the mesh's
    // own positions.
    std::shared_ptr<MeshGeometry> sharedMesh;

    [[nodiscard]] Kind kind() const override { return Kind::Mesh; }
    void SetPoints(std::vector<Vec3> points);
    [[nodiscard]] const std::vector<Vec3>& points() const { return _points; }
    // Bumped by SetPoints, so the world knows to rebuild the hull.
    [[nodiscard]] uint32_t revision() const { return _revision; }
    // The mesh the hull is built around now, or null when it comes from the points (or from
    // nothing).
    [[nodiscard]] const std::shared_ptr<MeshGeometry>& hullMesh() const;

    void OnActivate() override;

private:
    friend class PhysicsWorld;
    std::vector<Vec3> _points;
    uint32_t _revision = 0;
    // The object's own mesh as it was at the last activation.
    std::shared_ptr<MeshGeometry> _ownMesh;
    // The missing hull was reported; cleared once it has one, so each loss is told once.
    bool _reportedEmpty = false;
    bool _reportedConcaveBody = false;
};

template <typename T>
class TypeBuilder;
// Declared here, not only beside the other physics registrations, because the runtime adds a
// field to the collider's type from another file: every file that names the type must see the
// same registration, or the program may keep a copy of the type without its fields.
void RegisterType(TypeBuilder<MeshCollider>& t);

}  // namespace engine
