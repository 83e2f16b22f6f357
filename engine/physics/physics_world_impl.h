#pragma once

// The physics world's private state: Bullet, the actors behind the components and the tracked
// pairs. Only the physics world's own sources include this header.

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/pair_table.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

namespace engine {

// ---------------------------------------------------------------------------------------------
// The Bullet edge: the only place a right-handed frame exists. Mirroring z turns positions and
// directions into (x, y, -z) and a rotation quaternion into (-x, -y, z, w); angular vectors
// (axial) also become (-x, -y, z).
namespace physics_detail {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, -v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), -v.z()}; }
inline btVector3 AxialToBt(Vec3 v) { return {-v.x, -v.y, v.z}; }
inline Vec3 AxialFromBt(const btVector3& v) { return {-v.x(), -v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {-q.x, -q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat{-q.x(), -q.y(), q.z(), q.w()}.normalized(); }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

inline Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
inline bool Same(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool Same(Quat a, Quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Points closer than this count as touching (Bullet keeps points a little apart as well).
inline constexpr float kTouchDistance = 0.01f;
inline constexpr float kLongestRay = 1.0e5f;

inline uint64_t PairKey(const Collider* a, const Collider* b) { return engine::PairKey(a->id().slot, b->id().slot); }

enum class ActorKind { Body, Static, Trigger };

// What the world knew about one collider when it last built its shape; any difference means the
// shape is built again.
struct ShapeKey {
    int kind = -1;
    Vec3 center;
    Vec3 dims;
    uint32_t revision = 0;
    // Mesh hulls: the mesh they were built around (held, so a new mesh at the old one's address
    // still reads as a change) and its revision then.
    std::shared_ptr<const MeshGeometry> geometry;
    uint32_t geometryRevision = 0;
    Vec3 scale;
    Vec3 localPosition;
    Quat localRotation;
    int layer = 0;
    bool trigger = false;
    const Transform* parent = nullptr;

    bool operator==(const ShapeKey& o) const {
        return kind == o.kind && Same(center, o.center) && Same(dims, o.dims) && revision == o.revision &&
               geometry == o.geometry && geometryRevision == o.geometryRevision && Same(scale, o.scale) && Same(localPosition, o.localPosition) && Same(localRotation, o.localRotation) &&
               layer == o.layer && trigger == o.trigger && parent == o.parent;
    }
};

struct Child {
    Collider* collider = nullptr;
    ShapeKey key;
    uint32_t slot = 0;  // the collider's object slot, so pair keys need not read the collider
};

struct WheelKey {
    float radius = 0;
    float suspension = 0;
    Vec3 localPosition;
    const Transform* parent = nullptr;
    bool operator==(const WheelKey& o) const {
        return radius == o.radius && suspension == o.suspension && Same(localPosition, o.localPosition) && parent == o.parent;
    }
};

struct BodyKey {
    float mass = -1;
    float drag = -1;
    float angularDrag = -1;
    bool useGravity = true;
    bool kinematic = false;
    bool freezeRotation = false;
    uint32_t constraints = 0;
    Vec3 centerOfMass;
};

struct Actor {
    ActorKind kind = ActorKind::Static;
    RigidBody* body = nullptr;         // Body: the component; Trigger: the body it rides on, if any
    Collider* owner = nullptr;         // Static and Trigger: the one collider
    std::vector<Child> children;       // Body: its solid colliders, by compound child index
    std::vector<Child> waiting;        // Body: solid colliders with no shape to give yet (hull-less meshes)
    std::vector<Collider*> riders;     // Body: trigger colliders that follow it
    std::vector<WheelCollider*> wheels;
    std::vector<WheelKey> wheelKeys;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::unique_ptr<btCollisionShape> root;  // the compound or the empty shape, when used
    btCollisionShape* shape = nullptr;       // what the object collides with
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRaycastVehicle::btVehicleTuning tuning;
    BodyKey bodyKey;
    Vec3 syncedPosition;
    Quat syncedRotation;
    Vec3 preStepVelocity;
    uint32_t layerBits = 0;
    uint32_t collideMask = 0;
    size_t index = 0;                  // in the world's actor list
    bool inWorld = false;
    bool dirty = true;
    bool vehicleDirty = false;
    bool movedThisStep = false;
    bool solid() const { return kind != ActorKind::Body || !children.empty(); }

    btRigidBody* rigid() const { return kind == ActorKind::Body ? static_cast<btRigidBody*>(object.get()) : nullptr; }

    Collider* ColliderAt(int childIndex) const {
        if (kind != ActorKind::Body) return owner;
        const Child* c = ChildAt(childIndex);
        return c ? c->collider : nullptr;
    }

    // The child a contact or hit on shape part childIndex belongs to, or null.
    const Child* ChildAt(int childIndex) const {
        if (kind != ActorKind::Body) return children.size() == 1 && children[0].collider == owner ? &children[0] : nullptr;
        if (childIndex < 0 || static_cast<size_t>(childIndex) >= children.size()) return children.size() == 1 ? &children[0] : nullptr;
        return &children[static_cast<size_t>(childIndex)];
    }
};

// A pair of colliders the world tracks while they touch.
struct TrackedPair {
    uint64_t key = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    uint64_t seen = 0;
    bool trigger = false;
};

}  // namespace physics_detail

using physics_detail::Actor;
using physics_detail::ActorKind;
using physics_detail::BodyKey;
using physics_detail::ShapeKey;
using physics_detail::WheelKey;
using physics_detail::AxialFromBt;
using physics_detail::AxialToBt;
using physics_detail::FromBt;
using physics_detail::Abs;
using physics_detail::kLongestRay;
using physics_detail::kTouchDistance;
using physics_detail::PairKey;  // the colliders' overload beside the slots' one
using physics_detail::Same;
using physics_detail::ToBt;

struct PhysicsWorld::Impl {
    struct PairFilter : btOverlapFilterCallback {
        Impl* world = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
            auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
            auto* a = static_cast<Actor*>(o0->getUserPointer());
            auto* b = static_cast<Actor*>(o1->getUserPointer());
            if (!a || !b || a == b) return false;
            return world->ActorsMayTouch(*a, *b);
        }
    };

    struct RayQuery : btCollisionWorld::RayResultCallback {
        RayQuery(Impl* w, const btVector3& f, const btVector3& t, uint32_t m, bool noTriggers)
            : world(w), from(f), to(t), mask(m), ignoreTriggers(noTriggers) {}
        Impl* world;
        btVector3 from, to;
        uint32_t mask;
        bool ignoreTriggers;
        const Actor* skip = nullptr;
        btVector3 point, normal;
        Collider* collider = nullptr;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            auto* a = static_cast<const Actor*>(o->getUserPointer());
            if (!a || a == skip || !a->solid()) return false;
            if (ignoreTriggers && a->kind == ActorKind::Trigger) return false;
            return (a->layerBits & mask) != 0;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            auto* a = static_cast<const Actor*>(r.m_collisionObject->getUserPointer());
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = a ? a->ColliderAt(child) : nullptr;
            if (!c || !(mask & (1u << c->gameObject()->layer())) || (ignoreTriggers && c->isTrigger)) return m_closestHitFraction;
            if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            collider = c;
            normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            point.setInterpolate3(from, to, r.m_hitFraction);
            return r.m_hitFraction;
        }
    };

    // The wheels' rays: the chassis, triggers and layers the chassis does not collide with are
    // not ground.
    struct WheelRays : btVehicleRaycaster {
        Impl* world = nullptr;
        Actor* chassis = nullptr;
        void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
            RayQuery q(world, from, to, chassis->layerBits ? chassis->collideMask : kAllLayers, true);
            q.skip = chassis;
            world->dynamics.rayTest(from, to, q);
            if (!q.hasHit()) return nullptr;
            result.m_hitPointInWorld = q.point;
            result.m_hitNormalInWorld = q.normal.normalized();
            result.m_distFraction = q.m_closestHitFraction;
            return const_cast<btCollisionObject*>(q.m_collisionObject);
        }
    };

    struct PendingExit {
        Ref<Collider> a;
        Ref<Collider> b;
    };

    struct Enter {
        Ref<Collider> a;
        Ref<Collider> b;
        bool trigger = false;
        size_t firstContact = 0;
        size_t contactCount = 0;
        Vec3 velocityA;
        Vec3 velocityB;
    };

    struct RawContact {
        Vec3 point;
        Vec3 normalOnA;  // points from b towards a
        float separation = 0;
    };

    explicit Impl(PhysicsWorld* o);

    ~Impl();

    PhysicsWorld* owner;
    Settings settings;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics;
    PairFilter filter;

    std::vector<std::unique_ptr<Actor>> actors;
    std::vector<Ref<Collider>> pendingColliders;
    std::vector<Ref<RigidBody>> pendingBodies;
    std::vector<Ref<WheelCollider>> pendingWheels;
    std::vector<Ref<WheelCollider>> looseWheels;  // registered but on no body
    bool layersDirty = false;

    std::unordered_set<uint64_t> ignored;
    PairTable<physics_detail::TrackedPair> pairs;
    std::vector<PendingExit> pendingExits;
    std::vector<PendingExit> exits;
    std::vector<PendingExit> exitBatch;
    std::vector<Enter> enters;
    std::vector<RawContact> contacts;
    Collision collision;
    uint64_t step = 0;
    bool dispatching = false;

    // -----------------------------------------------------------------------------------------
    // Filtering

    static Collider* ColliderOfShape(const btCollisionShape* s) { return s ? static_cast<Collider*>(s->getUserPointer()) : nullptr; }

    static bool ChildShapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1);

    bool LayersCollide(int a, int b) const { return (settings.collisionMasks[static_cast<size_t>(a)] >> b) & 1u; }

    bool Dynamic(const Actor& a) const { return a.kind == ActorKind::Body && !a.body->isKinematic; }

    static const Collider* Single(const Actor& a);

    bool ActorsMayTouch(const Actor& a, const Actor& b) const;

    // -----------------------------------------------------------------------------------------
    // Actors

    Actor& NewActor(ActorKind kind);

    void RemoveFromWorld(Actor& a);

    void Release(Actor& a);

    void DestroyActor(Actor* a);

    // Bodies resting on something that leaves or moves would sleep on in mid-air.
    void WakeAround(Actor& a);

    static Actor* BodyActor(const RigidBody* b) { return b ? b->_actor : nullptr; }

    // The nearest body at or above the object that is in the world.
    static RigidBody* BodyFor(const GameObject* o);

    ShapeKey KeyOf(const Collider& c, const Actor& a) const;

    // Whether the shape built for the collider still matches it: KeyOf compared in place, since
    // every collider of the scene is checked every step. A collider's kind never changes, so
    // the key's kind says which fields to read.
    static bool KeyCurrent(const Collider& c, const Actor& a, const ShapeKey& k);

    // A shape for the collider, sized by the object's scale; placed by the caller.
    std::unique_ptr<btCollisionShape> MakeShape(const Collider& c) const;

    // Bullet rounds a hull by its margin outwards, so the hull is first shrunk by that margin:
    // the surface then lies where the points say (a mesh box's top is where the drawn top is).
    // A flat or needle-thin set keeps its points and the margin as its only thickness.
    static std::unique_ptr<btConvexHullShape> MakeHull(const std::vector<Vec3>& points, Vec3 signedScale);

    // A collider rebuilt for another reason (its body, the layer matrix) still has no hull: say so
    // once until it gets one.
    static void ReportNoHull(MeshCollider& mesh, bool fromMesh, size_t count);
    static void ReportNoSurface(MeshCollider& mesh, const char* why);

    // Where the collider's shape sits in the world (meshes ignore the centre).
    static void ShapePose(const Collider& c, Vec3& position, Quat& rotation);

    static Vec3 BodyCenter(const RigidBody& b, Vec3 objectPosition, Quat objectRotation);

    void ComputeLayers(Actor& a);

    // Builds (or builds again) the actor's shape and puts it in the world.
    void Build(Actor& a);

    void BuildSingle(Actor& a);

    void BuildBody(Actor& a);

    void ApplyGravity(Actor& a);

    void ApplyBodyParams(Actor& a);

    // -----------------------------------------------------------------------------------------
    // Registration

    void Attach(Collider* c);

    // Takes the collider out of its actor; pairs it was in end (their exits wait for the next step).
    void Detach(Collider* c);

    void EndPairs(Collider* c);

    void AttachBody(RigidBody* b);

    void DetachBody(RigidBody* b);

    void AttachWheel(WheelCollider* w);

    void DetachWheel(WheelCollider* w);

    // -----------------------------------------------------------------------------------------
    // Before the step: structure, then poses, then queued moves and forces.

    void SyncStructure();

    void SyncPoses();

    // Velocities, moves and forces code queued since the last step.
    void ApplyQueued(Actor& a, RigidBody& b, btRigidBody& r);

    void ApplyMotion(float dt);

    // -----------------------------------------------------------------------------------------
    // Wheels

    WheelKey KeyOf(const WheelCollider& w) const;

    void SyncVehicle(Actor& a, float dt);

    void BuildVehicle(Actor& a);

    void PoseWheels(Actor& a);

    // -----------------------------------------------------------------------------------------
    // After the step

    void WriteBack();

    static Collider* ColliderOfPoint(const Actor& a, int index) { return a.ColliderAt(index); }

    void CollectPairs();

    // Two colliders touch in this step: the pair is seen, and a new pair is entered.
    void Touching(btPersistentManifold* manifold, const Actor& a0, const Actor& a1, const physics_detail::Child* ch0,
                  const physics_detail::Child* ch1, bool trigger);

    // The touching points of the pair in its manifold, for the enter event.
    void AddContacts(btPersistentManifold* manifold, const Actor& a0, const Actor& a1, Collider* c0, Collider* c1);

    static bool Receives(const Component* c);

    // The components of the collider's object, then of its body's object if that is another.
    template <typename F>
    void Tell(Collider* self, F&& call);

    bool Eligible(const Ref<Collider>& c) const;

    void TellExit(PendingExit e);

    void TellContact(Collider* self, Collider* other, const Enter& e, bool flip);

    void Dispatch();

    // A collider that left during the dispatch ended its pairs; its enters are void.
    bool StillPaired(const Enter& e) const { return pairs.contains(PairKey(e.a.get(), e.b.get())); }

    void FlushExitsOf(Collider* c);

    Vec3 BodyVelocityOf(const Actor& a, bool angular) const;

    void Step(float dt);
};

}  // namespace engine
