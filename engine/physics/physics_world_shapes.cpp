// Shapes: what the world builds for each collider and body, and when it must build them again.
#include "engine/physics/physics_world_impl.h"

#include "engine/core/log.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>

namespace engine {
namespace {

// The triangles a surface shape reads; Bullet's shape only points at them, so they live beside
// it and are made first.
struct SurfaceTriangles {
    std::vector<int> indices;
    std::vector<btScalar> vertices;
    // Holds raw pointers into the two vectors above, so they must not be resized once the
    // constructor has registered them.
    btTriangleIndexVertexArray array;

    SurfaceTriangles(const std::vector<Vec3>& points, const std::vector<uint32_t>& triangles, Vec3 signedScale) {
        vertices.reserve(points.size() * 3);
        for (const Vec3& p : points) {
            const btVector3 v = ToBt(Vec3::Scale(p, signedScale));
            // btVector3 carries a fourth, padding component. Copying out three values packs the
            // vertices tightly, as the stride of three scalars below expects.
            vertices.insert(vertices.end(), {v.x(), v.y(), v.z()});
        }
        // Mirroring z at the Bullet edge turns each triangle over, and so does a mirrored
        // scale; the order is swapped back so Bullet's faces point out of the ground too.
        const bool flip = signedScale.x * signedScale.y * signedScale.z > 0;
        indices.reserve(triangles.size());
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            const int a = static_cast<int>(triangles[i]), b = static_cast<int>(triangles[i + 1]),
                      c = static_cast<int>(triangles[i + 2]);
            // With scale (1, 1, 1) the product is positive, so (0, 1, 2) is stored as (0, 2, 1).
            // With (-1, 1, 1) the two mirrorings cancel and the order stays.
            indices.insert(indices.end(), {a, flip ? c : b, flip ? b : c});
        }
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(indices.size() / 3);
        // The data pointers are taken only after both vectors are filled, since a later
        // reallocation would leave them dangling.
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(points.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
        part.m_vertexStride = 3 * sizeof(btScalar);
        array.addIndexedMesh(part, PHY_INTEGER);
    }
};

class SurfaceShape final : private SurfaceTriangles, public btBvhTriangleMeshShape {
public:
    // Bases are constructed in the order they are declared, so the triangle array is complete when
    // the Bullet base reads it to build its tree. Swapping the two bases would hand Bullet an
    // unbuilt array.
    SurfaceShape(const std::vector<Vec3>& points, const std::vector<uint32_t>& triangles, Vec3 signedScale)
        : SurfaceTriangles(points, triangles, signedScale), btBvhTriangleMeshShape(&array, true, true) {}
};

// Whether every index names one of the points, so Bullet never reads past them.
bool TrianglesFit(const std::vector<uint32_t>& triangles, size_t pointCount) {
    // The size test also turns away an empty list, for which all_of alone would return true.
    return triangles.size() >= 3 && triangles.size() % 3 == 0 &&
           std::all_of(triangles.begin(), triangles.end(), [pointCount](uint32_t i) { return i < pointCount; });
}

}  // namespace

// Records the collider and transform values that a build depends on. KeyCurrent compares the same
// values against the live collider, so a field added here needs a matching test there.
ShapeKey PhysicsWorld::Impl::KeyOf(const Collider& c, const Actor& a) const {
    ShapeKey k;
    k.kind = static_cast<int>(c.kind());
    k.center = c.center;
    switch (c.kind()) {
        case Collider::Kind::Box: k.dims = static_cast<const BoxCollider&>(c).size; break;
        case Collider::Kind::Sphere: k.dims = {static_cast<const SphereCollider&>(c).radius, 0, 0}; break;
        case Collider::Kind::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            k.dims = {cap.radius, cap.height, static_cast<float>(cap.direction)};
            break;
        }
        case Collider::Kind::Mesh: {
            const auto& mesh = static_cast<const MeshCollider&>(c);
            k.revision = mesh.revision();
            k.dims = {mesh.convex ? 1.0f : 0.0f, 0, 0};
            // Pointer and revision are both kept, so that a different mesh and an edit of the same
            // mesh each make the key stale.
            k.geometry = mesh.hullMesh();
            k.geometryRevision = k.geometry ? k.geometry->geometryRevision() : 0;
            break;
        }
    }
    const Transform* t = c.transform();
    k.scale = t->lossyScale();
    // The layer doesn't alter the shape, but ComputeLayers bakes it into the actor's masks, so a
    // change of layer must count as well.
    k.layer = c.gameObject()->layer();
    k.trigger = c.isTrigger;
    k.parent = t->parent();
    // Children of a body keep their place on it; a change of it rebuilds the compound.
    if (a.kind == ActorKind::Body && c.gameObject() != a.body->gameObject()) {
        // These are relative to the parent, so moving the whole body doesn't make the key stale.
        // For other colliders they stay unset, and KeyCurrent skips them under the same condition.
        k.localPosition = t->localPosition();
        k.localRotation = t->localRotation();
    }
    return k;
}

// Compares the live values with the key one at a time and stops at the first difference. The key
// must come from this same collider, because the casts below rely on the kind stored in it.
bool PhysicsWorld::Impl::KeyCurrent(const Collider& c, const Actor& a, const ShapeKey& k) {
    if (c.isTrigger != k.trigger || !Same(c.center, k.center)) return false;
    switch (static_cast<Collider::Kind>(k.kind)) {
        case Collider::Kind::Box:
            if (!Same(static_cast<const BoxCollider&>(c).size, k.dims)) return false;
            break;
        case Collider::Kind::Sphere:
            if (static_cast<const SphereCollider&>(c).radius != k.dims.x) return false;
            break;
        case Collider::Kind::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            if (cap.radius != k.dims.x || cap.height != k.dims.y || static_cast<float>(cap.direction) != k.dims.z) return false;
            break;
        }
        case Collider::Kind::Mesh: {
            const auto& mesh = static_cast<const MeshCollider&>(c);
            if (mesh.revision() != k.revision || (mesh.convex ? 1.0f : 0.0f) != k.dims.x) return false;
            const MeshGeometry* geometry = mesh.hullMesh().get();
            if (geometry != k.geometry.get()) return false;
            // When both pointers are null there is no revision to compare, and the collider's own
            // revision, tested above, covers its points.
            if (geometry && geometry->geometryRevision() != k.geometryRevision) return false;
            break;
        }
        default: return false;
    }
    const GameObject* o = c.gameObject();
    if (o->layer() != k.layer) return false;
    const Transform* t = o->transform();
    if (t->parent() != k.parent) return false;
    // Without a parent, local scale and world scale are the same, so either branch compares like
    // with like. The parent was matched just before, so k.parent also stands for the live one.
    if (!Same(k.parent ? t->lossyScale() : t->localScale(), k.scale)) return false;
    if (a.kind == ActorKind::Body && o != a.body->gameObject())
        return Same(t->localPosition(), k.localPosition) && Same(t->localRotation(), k.localRotation);
    return true;
}

// Builds an unplaced shape with the scale baked in; the collider's centre is left to ShapePose.
// The result is null only for a mesh collider with fewer than 4 points, and both builders handle
// that case.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::MakeShape(const Collider& c) const {
    const Vec3 s = Abs(c.transform()->lossyScale());
    std::unique_ptr<btCollisionShape> shape;
    switch (c.kind()) {
        case Collider::Kind::Box: {
            const Vec3 half = Vec3::Scale(Abs(static_cast<const BoxCollider&>(c).size), s) * 0.5f;
            const float smallest = std::max(1e-4f, std::min({half.x, half.y, half.z}));
            auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
            // The margin shrinks with thin boxes: a smallest half extent of 0.05 gives 0.01, while
            // from 0.2 upwards it stays at 0.04. The floor on smallest keeps it above zero for a
            // flat box.
            box->setMargin(std::min(0.04f, smallest * 0.2f));
            shape = std::move(box);
            break;
        }
        case Collider::Kind::Sphere: {
            // A sphere can't be stretched, so the largest axis decides: radius 0.5 at scale (1, 3,
            // 2) becomes 1.5.
            const float r = std::fabs(static_cast<const SphereCollider&>(c).radius) * std::max({s.x, s.y, s.z});
            shape = std::make_unique<btSphereShape>(std::max(r, 1e-4f));
            break;
        }
        case Collider::Kind::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            const int axis = std::clamp(cap.direction, 0, 2);
            const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            const float r = std::max(1e-4f, std::fabs(cap.radius) * across);
            // Bullet wants the length between the cap centres, not the full height. Radius 0.5 and
            // height 2 along y at scale (1, 2, 1) give r = 0.5 and length 4 - 1 = 3. A height
            // below the diameter gives 0, which is a sphere.
            const float length = std::max(0.0f, std::fabs(cap.height) * s[axis] - 2 * r);
            if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, length);
            else if (axis == 1) shape = std::make_unique<btCapsuleShape>(r, length);
            else shape = std::make_unique<btCapsuleShapeZ>(r, length);
            break;
        }
        case Collider::Kind::Mesh: {
            // The const is cast away because the flags that limit reporting are written on the
            // collider itself.
            auto& mesh = const_cast<MeshCollider&>(static_cast<const MeshCollider&>(c));
            std::vector<Vec3> fromMesh;
            const MeshGeometry* geometry = mesh.hullMesh().get();
            if (geometry) geometry->GetPositions(fromMesh);
            // Mesh geometry takes precedence; the collider's own point list is used only when
            // there is none.
            const std::vector<Vec3>& points = geometry ? fromMesh : mesh.points();
            if (points.size() < 4) {
                ReportNoHull(mesh, geometry != nullptr, points.size());
                return nullptr;
            }
            // Enough points were found, so losing them later is reported again.
            mesh._reportedEmpty = false;
            if (!mesh.convex) {
                // Bullet's triangle mesh shape is meant for things that don't move. A collider on
                // a body, a trigger, or one without usable triangles gets a warning and continues
                // to MakeHull, so it still collides.
                if (c.attachedRigidbody() == nullptr && !c.isTrigger) {
                    std::vector<uint32_t> triangles;
                    if (geometry) geometry->GetTriangles(triangles);
                    if (TrianglesFit(triangles, points.size())) {
                        // The signed scale is passed, not its absolute value, because a mirrored
                        // mesh really has a different form, unlike a box, sphere or capsule.
                        shape = std::make_unique<SurfaceShape>(points, triangles, c.transform()->lossyScale());
                        break;
                    }
                    ReportNoSurface(mesh, "it has no whole triangles");
                } else {
                    ReportNoSurface(mesh, "only a static, solid collider can be one");
                }
            }
            shape = MakeHull(points, c.transform()->lossyScale());
            break;
        }
    }
    // Leads from a Bullet shape back to its collider; the collision object's user pointer leads to
    // the Actor instead.
    shape->setUserPointer(const_cast<Collider*>(&c));
    return shape;
}

// Bullet adds the margin outside a hull, so the points are first pulled inwards by the same amount
// to keep the outer size. At least one point is required, since the address of the first is taken;
// MakeShape ensures four.
std::unique_ptr<btConvexHullShape> PhysicsWorld::Impl::MakeHull(const std::vector<Vec3>& points, Vec3 signedScale) {
    constexpr float kHullMargin = 0.04f;
    btAlignedObjectArray<btVector3> scaled;
    scaled.resize(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) scaled[static_cast<int>(i)] = ToBt(Vec3::Scale(points[i], signedScale));
    auto hull = std::make_unique<btConvexHullShape>();
    btConvexHullComputer computer;
    // The last argument limits the shrink to 0.2 of the distance from the centre to the nearest
    // face. A cube 2 wide shrinks by the full 0.04, a cube 0.1 wide by only 0.01.
    const btScalar shrunk =
        computer.compute(&scaled[0].x(), sizeof(btVector3), scaled.size(), kHullMargin, 0.2f);
    if (shrunk > 0 && computer.vertices.size() >= 4) {
        for (int i = 0; i < computer.vertices.size(); ++i) hull->addPoint(computer.vertices[i], false);
        hull->setMargin(shrunk);
    } else {
        // Points that can't be shrunk, such as flat ones, are used as they are, so this hull
        // reaches a margin's width beyond them.
        for (int i = 0; i < scaled.size(); ++i) hull->addPoint(scaled[i], false);
        hull->setMargin(kHullMargin);
    }
    // The points were added without updating the bounds, so they are computed once here. This must
    // follow setMargin, because the bounds include the margin.
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    return hull;
}

void PhysicsWorld::Impl::ReportNoHull(MeshCollider& mesh, bool fromMesh, size_t count) {
    // A collider that is rebuilt repeatedly logs this once, until MakeShape finds enough points
    // and clears the flag.
    if (mesh._reportedEmpty) return;
    mesh._reportedEmpty = true;
    if (fromMesh)
        Log::Error("MeshCollider on '{}': its mesh has {} points, a hull needs 4; it collides with nothing", mesh.name(), count);
    else if (count > 0)
        Log::Error("MeshCollider on '{}': {} points, a hull needs 4; it collides with nothing", mesh.name(), count);
    else
        Log::Error("MeshCollider on '{}': no mesh (none set, no MeshRenderer mesh on the object) and no points; it collides "
                   "with nothing",
                   mesh.name());
}

void PhysicsWorld::Impl::ReportNoSurface(MeshCollider& mesh, const char* why) {
    // Both reasons share this flag, so once one has been logged the other stays silent for that
    // collider.
    if (mesh._reportedConcaveBody) return;
    mesh._reportedConcaveBody = true;
    Log::Warning("MeshCollider on '{}': not convex, but {}; it collides as its hull", mesh.name(), why);
}

void PhysicsWorld::Impl::ShapePose(const Collider& c, Vec3& position, Quat& rotation) {
    const Transform* t = c.transform();
    // Mesh points are already in the object's space, so a mesh ignores center. For the other kinds
    // TransformPoint applies the scale to center, which MakeShape left out.
    position = c.kind() == Collider::Kind::Mesh ? t->position() : t->TransformPoint(c.center);
    rotation = t->rotation();
}

Vec3 PhysicsWorld::Impl::BodyCenter(const RigidBody& b, Vec3 objectPosition, Quat objectRotation) {
    // centerOfMass is rotated but not scaled, so it counts in world units along the object's axes.
    return objectPosition + objectRotation * b.centerOfMass;
}

// Unites the layers of all colliders on the actor: children on layers 2 and 5 give layerBits 4 |
// 32 = 36, and a collideMask that holds whatever either layer collides with. A body without built
// children gets 0 for both.
void PhysicsWorld::Impl::ComputeLayers(Actor& a) {
    a.layerBits = 0;
    a.collideMask = 0;
    auto add = [&](const Collider* c) {
        const int l = c->gameObject()->layer();
        a.layerBits |= 1u << l;
        a.collideMask |= settings.collisionMasks[static_cast<size_t>(l)];
    };
    if (a.kind == ActorKind::Body) {
        for (const auto& ch : a.children) add(ch.collider);
    } else {
        add(a.owner);
    }
}

void PhysicsWorld::Impl::Build(Actor& a) {
    // The object leaves the world before its shapes are replaced, so that the world never holds
    // one whose shape has been freed.
    RemoveFromWorld(a);
    a.dirty = false;
    if (a.kind == ActorKind::Body) BuildBody(a);
    else BuildSingle(a);
}

void PhysicsWorld::Impl::BuildSingle(Actor& a) {
    Collider& c = *a.owner;
    a.shapes.clear();
    a.root = MakeShape(c);
    a.shape = a.root.get();
    // The key is stored even when no shape was made, so that KeyCurrent can tell when the
    // collider's mesh changes.
    a.children.assign(1, physics_detail::Child{&c, KeyOf(c, a), c.id().slot});
    ComputeLayers(a);
    if (!a.root) {
        a.object.reset();
        return;
    }
    // An existing object is reused, and its pointer to the old, freed shape is replaced just
    // below.
    if (!a.object) a.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *a.object;
    o.setCollisionShape(a.shape);
    o.setUserPointer(&a);
    Vec3 p;
    Quat q;
    ShapePose(c, p, q);
    o.setWorldTransform(ToBt(p, q));
    o.setInterpolationWorldTransform(o.getWorldTransform());
    // The object's own position is kept, not p, which may include the collider's centre.
    a.syncedPosition = c.transform()->position();
    a.syncedRotation = c.transform()->rotation();
    if (a.kind == ActorKind::Trigger) {
        // A trigger may be moved by its transform, hence kinematic, and must detect overlaps
        // without pushing anything, hence no contact response.
        o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // Static things never wake; pairs with sleeping bodies are then left alone.
        o.forceActivationState(ISLAND_SLEEPING);
    }
    // A group and mask of -1 have every bit set, so Bullet's own group test rejects no pair. The
    // layer rules are held in layerBits and collideMask.
    dynamics.addCollisionObject(&o, -1, -1);
    a.inWorld = true;
}

// Gathers the colliders, builds their shapes around the centre of mass, sets mass and pose, then
// adds the body to the world. The btRigidBody survives rebuilds, so its motion carries over.
void PhysicsWorld::Impl::BuildBody(Actor& a) {
    RigidBody& b = *a.body;
    Transform* bt = b.transform();
    // Drop colliders that left since the last build.
    std::erase_if(a.children, [](const physics_detail::Child& ch) { return ch.collider == nullptr; });
    // Colliders that had no shape last time are tried again at each build; those that have left
    // are dropped.
    for (const auto& w : a.waiting)
        if (w.collider) a.children.push_back(w);
    a.waiting.clear();
    const Vec3 objectPos = bt->position();
    const Quat objectRot = bt->rotation();
    const Quat inv = Quat::Inverse(objectRot);
    const Vec3 center = BodyCenter(b, objectPos, objectRot);

    a.shapes.clear();
    // The compound keeps plain pointers to its children, so a.shapes must own them for as long as
    // it is in use.
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(a.children.size()));
    std::vector<physics_detail::Child> kept;
    kept.reserve(a.children.size());
    for (auto& ch : a.children) {
        auto shape = MakeShape(*ch.collider);
        if (!shape) {
            // Still the body's, so a mesh given later rebuilds it.
            ch.collider->_child = -1;
            ch.key = KeyOf(*ch.collider, a);
            ch.slot = ch.collider->id().slot;
            a.waiting.push_back(ch);
            continue;
        }
        Vec3 p;
        Quat q;
        ShapePose(*ch.collider, p, q);
        // Bullet puts a body's origin at its centre of mass. For an unrotated body at (10, 0, 0)
        // with centerOfMass (0, 1, 0), a collider at the body's position gets rel (0, -1, 0).
        const Vec3 rel = inv * (p - center);
        const Quat relRot = inv * q;
        compound->addChildShape(ToBt(rel, relRot), shape.get());
        // Taken before the push, so _child is the index of this collider in the compound, in
        // a.children and in a.shapes alike. A skipped collider takes up no index.
        ch.collider->_child = static_cast<int>(kept.size());
        ch.key = KeyOf(*ch.collider, a);
        ch.slot = ch.collider->id().slot;
        kept.push_back(ch);
        a.shapes.push_back(std::move(shape));
    }
    a.children = std::move(kept);
    ComputeLayers(a);

    btCollisionShape* rootShape = nullptr;
    // The squared length is compared, so the offset must be below 1e-6. A single shape that is
    // offset or turned still needs the compound to hold its placement.
    const bool centred = a.children.size() == 1 && compound->getChildTransform(0).getOrigin().length2() < 1e-12f &&
                         compound->getChildTransform(0).getRotation().getAngle() < 1e-6f;
    if (a.children.empty()) {
        // A btRigidBody needs some shape, so a body without usable colliders gets an empty one and
        // can still move.
        a.root = std::make_unique<btEmptyShape>();
        rootShape = a.root.get();
    } else if (centred) {
        // One shape at the centre of mass needs no compound around it.
        a.root.reset();
        rootShape = a.shapes[0].get();
    } else {
        a.root = std::move(compound);
        rootShape = a.root.get();
    }
    a.shape = rootShape;

    const bool kinematic = b.isKinematic;
    // Bullet treats mass 0 as immovable. That is wanted for kinematic bodies, while the floor
    // keeps a dynamic body from becoming immovable by accident.
    const float mass = kinematic ? 0.0f : std::max(b.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (a.children.empty()) inertia = btVector3(mass, mass, mass) * 0.1f;
        else rootShape->calculateLocalInertia(mass, inertia);
    }
    if (!a.object) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, rootShape, inertia);
        a.object = std::make_unique<btRigidBody>(info);
        btRigidBody& r = *a.rigid();
        // The stored velocities are applied only on creation; on a rebuild the Bullet body already
        // has its current ones.
        r.setLinearVelocity(ToBt(b._velocity));
        r.setAngularVelocity(AxialToBt(b._angularVelocity));
    }
    btRigidBody& r = *a.rigid();
    r.setUserPointer(&a);
    r.setCollisionShape(rootShape);
    r.setMassProps(mass, inertia);
    r.updateInertiaTensor();
    // setMassProps marks a body of mass 0 as static, so the flags must be read after it and the
    // static bit cleared, or a kinematic body would count as static.
    int flags = r.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    r.setCollisionFlags(flags);
    // A body with wheels is kept awake like a kinematic one. Leaving DISABLE_DEACTIVATION takes
    // forceActivationState, because setActivationState doesn't change that state.
    if (kinematic || !a.wheels.empty()) r.forceActivationState(DISABLE_DEACTIVATION);
    else if (r.getActivationState() == DISABLE_DEACTIVATION) r.forceActivationState(ACTIVE_TAG);
    r.setWorldTransform(ToBt(center, objectRot));
    // Bullet derives a kinematic body's velocity from the difference between these two transforms,
    // so equal ones keep a rebuild from looking like a sudden move.
    r.setInterpolationWorldTransform(r.getWorldTransform());
    if (kinematic) {
        r.setLinearVelocity(btVector3(0, 0, 0));
        r.setAngularVelocity(btVector3(0, 0, 0));
    }
    a.syncedPosition = objectPos;
    a.syncedRotation = objectRot;
    ApplyBodyParams(a);
    dynamics.addRigidBody(&r, -1, -1);
    // addRigidBody hands every body the world's gravity.
    ApplyGravity(a);
    a.inWorld = true;
    // The new shape or mass may have removed what the body was resting on, so it is woken to
    // settle again.
    r.activate(true);
    a.vehicleDirty = true;
}

void PhysicsWorld::Impl::ApplyGravity(Actor& a) {
    btRigidBody& r = *a.rigid();
    if (a.body->useGravity) {
        // The flag decides whether the world may overwrite this body's gravity. Turning it on
        // isn't enough by itself: the gravity already stored would still be applied, so the other
        // branch sets it to zero.
        r.setFlags(r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(ToBt(settings.gravity));
    } else {
        r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::Impl::ApplyBodyParams(Actor& a) {
    RigidBody& b = *a.body;
    btRigidBody& r = *a.rigid();
    // Bullet scales velocity by (1 - damping) to the power of the elapsed seconds, so this form
    // gives exp(-drag * time). A drag of 1 becomes about 0.632, which leaves about 0.607 of the
    // speed after half a second. Negative drag counts as 0.
    auto damping = [](float perSecond) { return std::clamp(1.0f - std::exp(-std::max(0.0f, perSecond)), 0.0f, 1.0f); };
    r.setDamping(damping(b.drag), damping(b.angularDrag));
    const uint32_t c = b.constraints;
    // Factors are per axis, so mirroring z changes nothing about which axis is locked.
    r.setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
    // freezeRotation locks all three axes, whatever the rotation bits in constraints say.
    if (b.freezeRotation) r.setAngularFactor(0);
    else r.setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
    // Records the values the body now reflects, including mass, isKinematic and centerOfMass,
    // which BuildBody applied rather than this method.
    a.bodyKey = {b.mass, b.drag, b.angularDrag, b.useGravity, b.isKinematic, b.freezeRotation, b.constraints, b.centerOfMass};
}

}  // namespace engine
