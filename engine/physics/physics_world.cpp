#include "engine/physics/physics_world.h"

#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/core/game_object.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/platform/content_path.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <LinearMath/btConvexHullComputer.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_set>

namespace engine {

// ---------------------------------------------------------------------------------------------
// The Bullet edge: the only place a right-handed frame exists. Mirroring z turns positions and
// directions into (x, y, -z) and a rotation quaternion into (-x, -y, z, w); angular vectors
// (axial) also become (-x, -y, z).
namespace {

btVector3 ToBt(Vec3 v) { return {v.x, v.y, -v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), -v.z()}; }
btVector3 AxialToBt(Vec3 v) { return {-v.x, -v.y, v.z}; }
Vec3 AxialFromBt(const btVector3& v) { return {-v.x(), -v.y(), v.z()}; }
btQuaternion ToBt(Quat q) { return {-q.x, -q.y, q.z, q.w}; }
Quat FromBt(const btQuaternion& q) { return Quat{-q.x(), -q.y(), q.z(), q.w()}.normalized(); }
btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
bool Same(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(Quat a, Quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Points closer than this count as touching (Bullet keeps points a little apart as well).
constexpr float kTouchDistance = 0.01f;
constexpr float kLongestRay = 1.0e5f;

std::vector<PhysicsWorld*>& Worlds() {
    static std::vector<PhysicsWorld*> worlds;
    return worlds;
}

uint64_t PairKey(uint32_t x, uint32_t y) {
    if (x > y) std::swap(x, y);
    return (static_cast<uint64_t>(x) << 32) | y;
}

uint64_t PairKey(const Collider* a, const Collider* b) { return PairKey(a->id().slot, b->id().slot); }

}  // namespace

namespace physics_detail {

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

// The tracked pairs by key: a dense list, walked once a step, with an open-addressed index
// beside it, so finding a pair is a probe or two in one flat array and nothing is allocated
// once the table has grown to the scene.
class PairTable {
public:
    PairTable() {
        _items.reserve(1024);
        Rehash(2048);
    }

    [[nodiscard]] size_t size() const { return _items.size(); }
    TrackedPair& operator[](size_t i) { return _items[i]; }
    [[nodiscard]] bool contains(uint64_t key) const { return _slots[Probe(key)] != kEmpty; }

    // The pair with the key and whether it is new; a new one is blank but for its key. The
    // pointer lasts until the next insertion.
    std::pair<TrackedPair*, bool> Insert(uint64_t key) {
        size_t s = Probe(key);
        if (_slots[s] != kEmpty) return {&_items[_slots[s]], false};
        if ((_items.size() + 1) * 2 > _slots.size()) {
            Rehash(_slots.size() * 2);
            s = Probe(key);
        }
        _slots[s] = static_cast<uint32_t>(_items.size());
        _items.push_back(TrackedPair{key});
        return {&_items.back(), true};
    }

    // Removes the pair at dense index i; the last pair moves into its place.
    void EraseAt(size_t i) {
        RemoveSlot(Probe(_items[i].key));
        const size_t last = _items.size() - 1;
        if (i != last) {
            _items[i] = _items[last];
            _slots[Probe(_items[i].key)] = static_cast<uint32_t>(i);
        }
        _items.pop_back();
    }

private:
    static constexpr uint32_t kEmpty = 0xffffffffu;

    [[nodiscard]] size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> _shift); }

    // The slot that holds the key, or the empty slot where it would go.
    [[nodiscard]] size_t Probe(uint64_t key) const {
        size_t s = Home(key);
        while (_slots[s] != kEmpty && _items[_slots[s]].key != key) s = (s + 1) & _mask;
        return s;
    }

    // Shifts later entries of the run back into the hole, so no probe run is ever broken and
    // no tombstones pile up.
    void RemoveSlot(size_t hole) {
        for (size_t s = (hole + 1) & _mask; _slots[s] != kEmpty; s = (s + 1) & _mask) {
            const size_t home = Home(_items[_slots[s]].key);
            const bool reachable = hole <= s ? (hole < home && home <= s) : (hole < home || home <= s);
            if (reachable) continue;
            _slots[hole] = _slots[s];
            hole = s;
        }
        _slots[hole] = kEmpty;
    }

    void Rehash(size_t count) {
        _slots.assign(count, kEmpty);
        _mask = count - 1;
        _shift = 64 - std::countr_zero(count);
        for (size_t i = 0; i < _items.size(); ++i) _slots[Probe(_items[i].key)] = static_cast<uint32_t>(i);
    }

    std::vector<TrackedPair> _items;
    std::vector<uint32_t> _slots;
    size_t _mask = 0;
    int _shift = 64;
};

}  // namespace physics_detail

using physics_detail::Actor;
using physics_detail::ActorKind;
using physics_detail::BodyKey;
using physics_detail::ShapeKey;
using physics_detail::WheelKey;

// ---------------------------------------------------------------------------------------------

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

    explicit Impl(PhysicsWorld* o) : owner(o), dispatcher(&config), dynamics(&dispatcher, &broadphase, &solver, &config) {
        filter.world = this;
        dynamics.getPairCache()->setOverlapFilterCallback(&filter);
        dynamics.setForceUpdateAllAabbs(false);
        gCompoundChildShapePairCallback = &ChildShapesMayTouch;
        gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
    }

    ~Impl() {
        for (auto& a : actors) Release(*a);
        actors.clear();
    }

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
    physics_detail::PairTable pairs;
    std::vector<PendingExit> pendingExits;
    std::vector<PendingExit> exits;
    std::vector<PendingExit> exitBatch;
    std::vector<Enter> enters;
    std::vector<RawContact> contacts;
    std::vector<uint64_t> gone;
    Collision collision;
    uint64_t step = 0;
    bool dispatching = false;

    // -----------------------------------------------------------------------------------------
    // Filtering

    static Collider* ColliderOfShape(const btCollisionShape* s) { return s ? static_cast<Collider*>(s->getUserPointer()) : nullptr; }

    static bool ChildShapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1) {
        Collider* a = ColliderOfShape(s0);
        Collider* b = ColliderOfShape(s1);
        if (!a || !b || !a->_world) return true;
        const Impl& w = *a->_world->_impl;
        if (!w.LayersCollide(a->gameObject()->layer(), b->gameObject()->layer())) return false;
        return w.ignored.empty() || !w.ignored.count(PairKey(a, b));
    }

    bool LayersCollide(int a, int b) const { return (settings.collisionMasks[static_cast<size_t>(a)] >> b) & 1u; }

    bool Dynamic(const Actor& a) const { return a.kind == ActorKind::Body && !a.body->isKinematic; }

    static const Collider* Single(const Actor& a) {
        if (a.kind != ActorKind::Body) return a.owner;
        return a.children.size() == 1 ? a.children[0].collider : nullptr;
    }

    bool ActorsMayTouch(const Actor& a, const Actor& b) const {
        if (!a.solid() || !b.solid()) return false;
        const bool trigger = a.kind == ActorKind::Trigger || b.kind == ActorKind::Trigger;
        // Static and kinematic things only meet through triggers.
        if (!trigger && !Dynamic(a) && !Dynamic(b)) return false;
        // A trigger riding on a body does not report that body or its other triggers.
        const RigidBody* ba = a.body;
        const RigidBody* bb = b.body;
        if (ba && ba == bb) return false;
        if (!(a.layerBits & b.collideMask)) return false;
        if (!ignored.empty()) {
            const Collider* ca = Single(a);
            const Collider* cb = Single(b);
            if (ca && cb && ignored.count(PairKey(ca, cb))) return false;
        }
        return true;
    }

    // -----------------------------------------------------------------------------------------
    // Actors

    Actor& NewActor(ActorKind kind) {
        auto a = std::make_unique<Actor>();
        a->kind = kind;
        a->index = actors.size();
        actors.push_back(std::move(a));
        return *actors.back();
    }

    void RemoveFromWorld(Actor& a) {
        if (!a.inWorld) return;
        if (a.vehicle) dynamics.removeAction(a.vehicle.get());
        WakeAround(a);
        if (btRigidBody* r = a.rigid()) dynamics.removeRigidBody(r);
        else dynamics.removeCollisionObject(a.object.get());
        a.inWorld = false;
    }

    void Release(Actor& a) {
        RemoveFromWorld(a);
        a.vehicle.reset();
        a.raycaster.reset();
        a.object.reset();
        a.root.reset();
        a.shapes.clear();
    }

    void DestroyActor(Actor* a) {
        Release(*a);
        const size_t i = a->index;
        if (i + 1 != actors.size()) {
            std::swap(actors[i], actors.back());
            actors[i]->index = i;
        }
        actors.pop_back();
    }

    // Bodies resting on something that leaves or moves would sleep on in mid-air.
    void WakeAround(Actor& a) {
        if (!a.inWorld || !a.object->getBroadphaseHandle()) return;
        struct Waker : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* p) override {
                auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
                if (!o->isStaticOrKinematicObject()) o->activate(true);
                return true;
            }
        } waker;
        btVector3 lo, hi;
        a.object->getCollisionShape()->getAabb(a.object->getWorldTransform(), lo, hi);
        broadphase.aabbTest(lo - btVector3(0.05f, 0.05f, 0.05f), hi + btVector3(0.05f, 0.05f, 0.05f), waker);
    }

    static Actor* BodyActor(const RigidBody* b) { return b ? b->_actor : nullptr; }

    // The nearest body at or above the object that is in the world.
    static RigidBody* BodyFor(const GameObject* o) {
        for (const Transform* t = o->transform(); t; t = t->parent())
            if (auto* b = t->gameObject()->GetComponent<RigidBody>())
                if (b->_registered && b->_actor) return b;
        return nullptr;
    }

    ShapeKey KeyOf(const Collider& c, const Actor& a) const {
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
                k.geometry = mesh.hullMesh();
                k.geometryRevision = k.geometry ? k.geometry->geometryRevision() : 0;
                break;
            }
        }
        const Transform* t = c.transform();
        k.scale = t->lossyScale();
        k.layer = c.gameObject()->layer();
        k.trigger = c.isTrigger;
        k.parent = t->parent();
        // Children of a body keep their place on it; a change of it rebuilds the compound.
        if (a.kind == ActorKind::Body && c.gameObject() != a.body->gameObject()) {
            k.localPosition = t->localPosition();
            k.localRotation = t->localRotation();
        }
        return k;
    }

    // Whether the shape built for the collider still matches it: KeyOf compared in place, since
    // every collider of the scene is checked every step. A collider's kind never changes, so
    // the key's kind says which fields to read.
    static bool KeyCurrent(const Collider& c, const Actor& a, const ShapeKey& k) {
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
                if (mesh.revision() != k.revision) return false;
                const MeshGeometry* geometry = mesh.hullMesh().get();
                if (geometry != k.geometry.get()) return false;
                if (geometry && geometry->geometryRevision() != k.geometryRevision) return false;
                break;
            }
            default: return false;
        }
        const GameObject* o = c.gameObject();
        if (o->layer() != k.layer) return false;
        const Transform* t = o->transform();
        if (t->parent() != k.parent) return false;
        if (!Same(k.parent ? t->lossyScale() : t->localScale(), k.scale)) return false;
        if (a.kind == ActorKind::Body && o != a.body->gameObject())
            return Same(t->localPosition(), k.localPosition) && Same(t->localRotation(), k.localRotation);
        return true;
    }

    // A shape for the collider, sized by the object's scale; placed by the caller.
    std::unique_ptr<btCollisionShape> MakeShape(const Collider& c) const {
        const Vec3 s = Abs(c.transform()->lossyScale());
        std::unique_ptr<btCollisionShape> shape;
        switch (c.kind()) {
            case Collider::Kind::Box: {
                const Vec3 half = Vec3::Scale(Abs(static_cast<const BoxCollider&>(c).size), s) * 0.5f;
                const float smallest = std::max(1e-4f, std::min({half.x, half.y, half.z}));
                auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
                box->setMargin(std::min(0.04f, smallest * 0.2f));
                shape = std::move(box);
                break;
            }
            case Collider::Kind::Sphere: {
                const float r = std::fabs(static_cast<const SphereCollider&>(c).radius) * std::max({s.x, s.y, s.z});
                shape = std::make_unique<btSphereShape>(std::max(r, 1e-4f));
                break;
            }
            case Collider::Kind::Capsule: {
                const auto& cap = static_cast<const CapsuleCollider&>(c);
                const int axis = std::clamp(cap.direction, 0, 2);
                const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
                const float r = std::max(1e-4f, std::fabs(cap.radius) * across);
                const float length = std::max(0.0f, std::fabs(cap.height) * s[axis] - 2 * r);
                if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, length);
                else if (axis == 1) shape = std::make_unique<btCapsuleShape>(r, length);
                else shape = std::make_unique<btCapsuleShapeZ>(r, length);
                break;
            }
            case Collider::Kind::Mesh: {
                auto& mesh = const_cast<MeshCollider&>(static_cast<const MeshCollider&>(c));
                std::vector<Vec3> fromMesh;
                const MeshGeometry* geometry = mesh.hullMesh().get();
                if (geometry) geometry->GetPositions(fromMesh);
                const std::vector<Vec3>& points = geometry ? fromMesh : mesh.points();
                if (points.size() < 4) {
                    ReportNoHull(mesh, geometry != nullptr, points.size());
                    return nullptr;
                }
                mesh._reportedEmpty = false;
                shape = MakeHull(points, c.transform()->lossyScale());
                break;
            }
        }
        shape->setUserPointer(const_cast<Collider*>(&c));
        return shape;
    }

    // Bullet rounds a hull by its margin outwards, so the hull is first shrunk by that margin:
    // the surface then lies where the points say (a mesh box's top is where the drawn top is).
    // A flat or needle-thin set keeps its points and the margin as its only thickness.
    static std::unique_ptr<btConvexHullShape> MakeHull(const std::vector<Vec3>& points, Vec3 signedScale) {
        constexpr float kHullMargin = 0.04f;
        btAlignedObjectArray<btVector3> scaled;
        scaled.resize(static_cast<int>(points.size()));
        for (size_t i = 0; i < points.size(); ++i) scaled[static_cast<int>(i)] = ToBt(Vec3::Scale(points[i], signedScale));
        auto hull = std::make_unique<btConvexHullShape>();
        btConvexHullComputer computer;
        const btScalar shrunk =
            computer.compute(&scaled[0].x(), sizeof(btVector3), scaled.size(), kHullMargin, 0.2f);
        if (shrunk > 0 && computer.vertices.size() >= 4) {
            for (int i = 0; i < computer.vertices.size(); ++i) hull->addPoint(computer.vertices[i], false);
            hull->setMargin(shrunk);
        } else {
            for (int i = 0; i < scaled.size(); ++i) hull->addPoint(scaled[i], false);
            hull->setMargin(kHullMargin);
        }
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        return hull;
    }

    // A collider rebuilt for another reason (its body, the layer matrix) still has no hull: say so
    // once until it gets one.
    static void ReportNoHull(MeshCollider& mesh, bool fromMesh, size_t count) {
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

    // Where the collider's shape sits in the world (meshes ignore the centre).
    static void ShapePose(const Collider& c, Vec3& position, Quat& rotation) {
        const Transform* t = c.transform();
        position = c.kind() == Collider::Kind::Mesh ? t->position() : t->TransformPoint(c.center);
        rotation = t->rotation();
    }

    static Vec3 BodyCenter(const RigidBody& b, Vec3 objectPosition, Quat objectRotation) {
        return objectPosition + objectRotation * b.centerOfMass;
    }

    void ComputeLayers(Actor& a) {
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

    // Builds (or builds again) the actor's shape and puts it in the world.
    void Build(Actor& a) {
        RemoveFromWorld(a);
        a.dirty = false;
        if (a.kind == ActorKind::Body) BuildBody(a);
        else BuildSingle(a);
    }

    void BuildSingle(Actor& a) {
        Collider& c = *a.owner;
        a.shapes.clear();
        a.root = MakeShape(c);
        a.shape = a.root.get();
        a.children.assign(1, physics_detail::Child{&c, KeyOf(c, a), c.id().slot});
        ComputeLayers(a);
        if (!a.root) {
            a.object.reset();
            return;
        }
        if (!a.object) a.object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *a.object;
        o.setCollisionShape(a.shape);
        o.setUserPointer(&a);
        Vec3 p;
        Quat q;
        ShapePose(c, p, q);
        o.setWorldTransform(ToBt(p, q));
        o.setInterpolationWorldTransform(o.getWorldTransform());
        a.syncedPosition = c.transform()->position();
        a.syncedRotation = c.transform()->rotation();
        if (a.kind == ActorKind::Trigger) {
            o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            // Static things never wake; pairs with sleeping bodies are then left alone.
            o.forceActivationState(ISLAND_SLEEPING);
        }
        dynamics.addCollisionObject(&o, -1, -1);
        a.inWorld = true;
    }

    void BuildBody(Actor& a) {
        RigidBody& b = *a.body;
        Transform* bt = b.transform();
        // Drop colliders that left since the last build.
        std::erase_if(a.children, [](const physics_detail::Child& ch) { return ch.collider == nullptr; });
        for (const auto& w : a.waiting)
            if (w.collider) a.children.push_back(w);
        a.waiting.clear();
        const Vec3 objectPos = bt->position();
        const Quat objectRot = bt->rotation();
        const Quat inv = Quat::Inverse(objectRot);
        const Vec3 center = BodyCenter(b, objectPos, objectRot);

        a.shapes.clear();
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
            const Vec3 rel = inv * (p - center);
            const Quat relRot = inv * q;
            compound->addChildShape(ToBt(rel, relRot), shape.get());
            ch.collider->_child = static_cast<int>(kept.size());
            ch.key = KeyOf(*ch.collider, a);
            ch.slot = ch.collider->id().slot;
            kept.push_back(ch);
            a.shapes.push_back(std::move(shape));
        }
        a.children = std::move(kept);
        ComputeLayers(a);

        btCollisionShape* rootShape = nullptr;
        const bool centred = a.children.size() == 1 && compound->getChildTransform(0).getOrigin().length2() < 1e-12f &&
                             compound->getChildTransform(0).getRotation().getAngle() < 1e-6f;
        if (a.children.empty()) {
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
            r.setLinearVelocity(ToBt(b._velocity));
            r.setAngularVelocity(AxialToBt(b._angularVelocity));
        }
        btRigidBody& r = *a.rigid();
        r.setUserPointer(&a);
        r.setCollisionShape(rootShape);
        r.setMassProps(mass, inertia);
        r.updateInertiaTensor();
        int flags = r.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        r.setCollisionFlags(flags);
        if (kinematic || !a.wheels.empty()) r.forceActivationState(DISABLE_DEACTIVATION);
        else if (r.getActivationState() == DISABLE_DEACTIVATION) r.forceActivationState(ACTIVE_TAG);
        r.setWorldTransform(ToBt(center, objectRot));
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
        r.activate(true);
        a.vehicleDirty = true;
    }

    void ApplyGravity(Actor& a) {
        btRigidBody& r = *a.rigid();
        if (a.body->useGravity) {
            r.setFlags(r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            r.setGravity(ToBt(settings.gravity));
        } else {
            r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            r.setGravity(btVector3(0, 0, 0));
        }
    }

    void ApplyBodyParams(Actor& a) {
        RigidBody& b = *a.body;
        btRigidBody& r = *a.rigid();
        auto damping = [](float perSecond) { return std::clamp(1.0f - std::exp(-std::max(0.0f, perSecond)), 0.0f, 1.0f); };
        r.setDamping(damping(b.drag), damping(b.angularDrag));
        const uint32_t c = b.constraints;
        // Factors are per axis, so mirroring z changes nothing about which axis is locked.
        r.setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
        if (b.freezeRotation) r.setAngularFactor(0);
        else r.setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
        a.bodyKey = {b.mass, b.drag, b.angularDrag, b.useGravity, b.isKinematic, b.freezeRotation, b.constraints, b.centerOfMass};
    }

    // -----------------------------------------------------------------------------------------
    // Registration

    void Attach(Collider* c) {
        if (!c->_registered || c->_actor) return;
        if (c->isTrigger) {
            Actor& a = NewActor(ActorKind::Trigger);
            a.owner = c;
            a.body = BodyFor(c->gameObject());
            if (a.body) a.body->_actor->riders.push_back(c);
            c->_actor = &a;
            c->_child = 0;
            Build(a);
            return;
        }
        if (RigidBody* b = BodyFor(c->gameObject())) {
            Actor& a = *b->_actor;
            a.children.push_back({c, {}});
            c->_actor = &a;
            c->_child = -1;
            a.dirty = true;
            return;
        }
        Actor& a = NewActor(ActorKind::Static);
        a.owner = c;
        c->_actor = &a;
        c->_child = 0;
        Build(a);
    }

    // Takes the collider out of its actor; pairs it was in end (their exits wait for the next step).
    void Detach(Collider* c) {
        Actor* a = c->_actor;
        if (!a) return;
        EndPairs(c);
        c->_actor = nullptr;
        c->_child = -1;
        if (a->kind == ActorKind::Body) {
            for (auto& ch : a->children)
                if (ch.collider == c) ch.collider = nullptr;
            for (auto& ch : a->waiting)
                if (ch.collider == c) ch.collider = nullptr;
            a->dirty = true;
            // It must not be hit or touched from now on.
            Build(*a);
            return;
        }
        if (a->kind == ActorKind::Trigger && a->body && a->body->_actor) std::erase(a->body->_actor->riders, c);
        DestroyActor(a);
    }

    void EndPairs(Collider* c) {
        if (c->_pairs <= 0) return;
        for (size_t i = 0; i < pairs.size();) {
            physics_detail::TrackedPair& p = pairs[i];
            if (p.a == c || p.b == c) {
                if (p.trigger) pendingExits.push_back({p.a, p.b});
                --p.a->_pairs;
                --p.b->_pairs;
                pairs.EraseAt(i);
            } else {
                ++i;
            }
        }
    }

    void AttachBody(RigidBody* b) {
        if (!b->_registered || b->_actor) return;
        Actor& a = NewActor(ActorKind::Body);
        a.body = b;
        b->_actor = &a;
        // Colliders and wheels below it that were static or on a body further up join it.
        for (Collider* c : b->gameObject()->GetComponentsInChildren<Collider>())
            if (c->_registered) {
                Detach(c);
                pendingColliders.emplace_back(c);
            }
        for (WheelCollider* w : b->gameObject()->GetComponentsInChildren<WheelCollider>())
            if (w->_registered) {
                DetachWheel(w);
                pendingWheels.emplace_back(w);
            }
        a.dirty = true;
    }

    void DetachBody(RigidBody* b) {
        Actor* a = b->_actor;
        if (!a) return;
        b->_velocity = BodyVelocityOf(*a, false);
        b->_angularVelocity = BodyVelocityOf(*a, true);
        for (auto& ch : a->children)
            if (Collider* c = ch.collider) {
                EndPairs(c);
                c->_actor = nullptr;
                c->_child = -1;
                pendingColliders.emplace_back(c);
            }
        a->children.clear();
        for (auto& ch : a->waiting)
            if (Collider* c = ch.collider) {
                c->_actor = nullptr;
                pendingColliders.emplace_back(c);
            }
        a->waiting.clear();
        for (Collider* c : std::vector<Collider*>(a->riders)) {
            Detach(c);
            pendingColliders.emplace_back(c);
        }
        for (WheelCollider* w : a->wheels) {
            w->_posed = false;
            w->_grounded = false;
            pendingWheels.emplace_back(w);
        }
        a->wheels.clear();
        b->_actor = nullptr;
        DestroyActor(a);
    }

    void AttachWheel(WheelCollider* w) {
        if (!w->_registered) return;
        std::erase_if(looseWheels, [w](const Ref<WheelCollider>& r) { return r.raw() == w; });
        RigidBody* b = BodyFor(w->gameObject());
        if (!b) {
            looseWheels.emplace_back(w);
            return;
        }
        Actor& a = *b->_actor;
        if (std::find(a.wheels.begin(), a.wheels.end(), w) == a.wheels.end()) a.wheels.push_back(w);
        a.vehicleDirty = true;
    }

    void DetachWheel(WheelCollider* w) {
        std::erase_if(looseWheels, [w](const Ref<WheelCollider>& r) { return r.raw() == w; });
        for (auto& a : actors)
            if (a->kind == ActorKind::Body && std::erase(a->wheels, w)) a->vehicleDirty = true;
        w->_grounded = false;
    }

    // -----------------------------------------------------------------------------------------
    // Before the step: structure, then poses, then queued moves and forces.

    void SyncStructure() {
        for (size_t i = 0; i < pendingBodies.size(); ++i)
            if (RigidBody* b = pendingBodies[i].get()) AttachBody(b);
        pendingBodies.clear();
        for (size_t i = 0; i < pendingColliders.size(); ++i)
            if (Collider* c = pendingColliders[i].get()) Attach(c);
        pendingColliders.clear();
        for (size_t i = 0; i < pendingWheels.size(); ++i)
            if (WheelCollider* w = pendingWheels[i].get()) AttachWheel(w);
        pendingWheels.clear();

        for (size_t i = 0; i < actors.size(); ++i) {
            Actor& a = *actors[i];
            if (layersDirty) a.dirty = true;
            if (!a.dirty) {
                for (const auto& ch : a.children)
                    if (ch.collider && !KeyCurrent(*ch.collider, a, ch.key)) {
                        a.dirty = true;
                        break;
                    }
                for (const auto& ch : a.waiting)
                    if (ch.collider && !KeyCurrent(*ch.collider, a, ch.key)) {
                        a.dirty = true;
                        break;
                    }
            }
            if (!a.dirty && a.kind == ActorKind::Body) {
                const BodyKey& k = a.bodyKey;
                const RigidBody& b = *a.body;
                if (k.kinematic != b.isKinematic || k.mass != b.mass || !Same(k.centerOfMass, b.centerOfMass)) {
                    a.dirty = true;
                } else if (k.drag != b.drag || k.angularDrag != b.angularDrag || k.freezeRotation != b.freezeRotation ||
                           k.constraints != b.constraints) {
                    ApplyBodyParams(a);
                } else if (k.useGravity != b.useGravity) {
                    a.bodyKey.useGravity = b.useGravity;
                    ApplyGravity(a);
                    a.rigid()->activate(true);
                }
            }
            if (a.dirty) {
                // A trigger that turned solid (or back) is a different kind of actor.
                const bool wantTrigger = a.kind != ActorKind::Body && a.owner->isTrigger;
                if (a.kind != ActorKind::Body && wantTrigger != (a.kind == ActorKind::Trigger)) {
                    Collider* c = a.owner;
                    Detach(c);
                    pendingColliders.emplace_back(c);
                    --i;
                    continue;
                }
                if (a.kind == ActorKind::Body) {
                    for (auto* list : {&a.children, &a.waiting})
                        for (auto& ch : *list)
                            if (ch.collider && ch.collider->isTrigger) {
                                Collider* c = ch.collider;
                                EndPairs(c);
                                ch.collider = nullptr;
                                c->_actor = nullptr;
                                pendingColliders.emplace_back(c);
                            }
                }
                Build(a);
            }
        }
        layersDirty = false;
        // Colliders moved out of bodies above get their new place at once.
        if (!pendingColliders.empty()) {
            for (size_t i = 0; i < pendingColliders.size(); ++i)
                if (Collider* c = pendingColliders[i].get()) Attach(c);
            pendingColliders.clear();
            for (auto& a : actors)
                if (a->dirty) Build(*a);
        }
    }

    void SyncPoses() {
        for (auto& ap : actors) {
            Actor& a = *ap;
            if (!a.inWorld) continue;
            if (a.kind == ActorKind::Body) {
                const Transform* t = a.body->transform();
                const Vec3 p = t->position();
                const Quat q = t->rotation();
                if (Same(p, a.syncedPosition) && Same(q, a.syncedRotation)) continue;
                // Moved by code: a teleport, velocity kept.
                btRigidBody& r = *a.rigid();
                r.setWorldTransform(ToBt(BodyCenter(*a.body, p, q), q));
                r.setInterpolationWorldTransform(r.getWorldTransform());
                dynamics.updateSingleAabb(&r);
                r.activate(true);
                a.syncedPosition = p;
                a.syncedRotation = q;
            } else {
                const Transform* t = a.owner->transform();
                const Vec3 p = t->position();
                const Quat q = t->rotation();
                if (Same(p, a.syncedPosition) && Same(q, a.syncedRotation)) continue;
                WakeAround(a);
                Vec3 sp;
                Quat sq;
                ShapePose(*a.owner, sp, sq);
                a.object->setWorldTransform(ToBt(sp, sq));
                a.object->setInterpolationWorldTransform(a.object->getWorldTransform());
                dynamics.updateSingleAabb(a.object.get());
                WakeAround(a);
                a.syncedPosition = p;
                a.syncedRotation = q;
            }
        }
    }

    // Velocities, moves and forces code queued since the last step.
    void ApplyQueued(Actor& a, RigidBody& b, btRigidBody& r) {
        if (b._velocityPending || b._angularVelocityPending) {
            if (!b.isKinematic) {
                if (b._velocityPending) r.setLinearVelocity(ToBt(b._velocity));
                if (b._angularVelocityPending) r.setAngularVelocity(AxialToBt(b._angularVelocity));
                r.activate(true);
            }
            b._velocityPending = b._angularVelocityPending = false;
        }
        if (b._hasMovePosition || b._hasMoveRotation) {
            const Vec3 p = b._hasMovePosition ? b._movePosition : a.syncedPosition;
            const Quat q = b._hasMoveRotation ? b._moveRotation.normalized() : a.syncedRotation;
            r.setWorldTransform(ToBt(BodyCenter(b, p, q), q));
            // A kinematic body sweeps: Bullet reads its velocity from the old pose to the new.
            if (!b.isKinematic) r.setInterpolationWorldTransform(r.getWorldTransform());
            dynamics.updateSingleAabb(&r);
            r.activate(true);
            b._hasMovePosition = b._hasMoveRotation = false;
            a.movedThisStep = true;
        }
        if (!b.isKinematic) {
            bool pushed = false;
            if (b._force.sqrMagnitude() > 0) {
                r.applyCentralForce(ToBt(b._force));
                pushed = true;
            }
            if (b._impulse.sqrMagnitude() > 0) {
                r.applyCentralImpulse(ToBt(b._impulse));
                pushed = true;
            }
            if (b._torque.sqrMagnitude() > 0) {
                r.applyTorque(AxialToBt(b._torque));
                pushed = true;
            }
            if (b._angularImpulse.sqrMagnitude() > 0) {
                r.applyTorqueImpulse(AxialToBt(b._angularImpulse));
                pushed = true;
            }
            if (pushed) r.activate(true);
        }
        b._force = b._torque = b._impulse = b._angularImpulse = Vec3::zero();
        b._motionPending = false;
    }

    void ApplyMotion(float dt) {
        for (auto& ap : actors) {
            Actor& a = *ap;
            a.movedThisStep = false;
            if (a.kind != ActorKind::Body || !a.inWorld) continue;
            RigidBody& b = *a.body;
            btRigidBody& r = *a.rigid();
            if (b._motionPending) ApplyQueued(a, b, r);
            a.preStepVelocity = FromBt(r.getLinearVelocity());
            if (!a.wheels.empty() || a.vehicle) SyncVehicle(a, dt);
        }
    }

    // -----------------------------------------------------------------------------------------
    // Wheels

    WheelKey KeyOf(const WheelCollider& w) const {
        const Transform* t = w.transform();
        return {w.radius, w.suspensionDistance, t->localPosition(), t->parent()};
    }

    void SyncVehicle(Actor& a, float dt) {
        if (!a.vehicleDirty) {
            if (a.wheels.size() != a.wheelKeys.size()) a.vehicleDirty = true;
            else
                for (size_t i = 0; i < a.wheels.size(); ++i)
                    if (!(KeyOf(*a.wheels[i]) == a.wheelKeys[i])) {
                        a.vehicleDirty = true;
                        break;
                    }
        }
        if (a.vehicleDirty) BuildVehicle(a);
        if (!a.vehicle) return;
        btRigidBody& r = *a.rigid();
        const float mass = r.getInvMass() > 0 ? 1 / r.getInvMass() : 1;
        bool driving = false;
        for (size_t i = 0; i < a.wheels.size(); ++i) {
            const WheelCollider& w = *a.wheels[i];
            btWheelInfo& info = a.vehicle->getWheelInfo(static_cast<int>(i));
            const float radius = std::max(w.radius, 0.01f);
            info.m_suspensionStiffness = std::max(0.0f, w.suspensionSpring) / mass;
            info.m_wheelsDampingCompression = std::max(0.0f, w.suspensionDamper) / mass;
            info.m_wheelsDampingRelaxation = info.m_wheelsDampingCompression;
            info.m_frictionSlip = std::max(0.0f, 0.5f * (w.forwardFriction + w.sidewaysFriction));
            a.vehicle->applyEngineForce(w.motorTorque / radius, static_cast<int>(i));
            // Bullet's brake caps the rolling impulse of one step.
            a.vehicle->setBrake(std::max(0.0f, w.brakeTorque) / radius * dt, static_cast<int>(i));
            // Bullet turns about its up axis by the right-hand rule, which is a left turn here.
            a.vehicle->setSteeringValue(-w.steerAngle * Mathf::Deg2Rad, static_cast<int>(i));
            driving = driving || w.motorTorque != 0;
        }
        if (driving) r.activate(true);
    }

    void BuildVehicle(Actor& a) {
        a.vehicleDirty = false;
        if (a.vehicle) {
            if (a.inWorld) dynamics.removeAction(a.vehicle.get());
            a.vehicle.reset();
        }
        a.wheelKeys.clear();
        if (a.wheels.empty() || !a.inWorld || a.body->isKinematic) return;
        btRigidBody& r = *a.rigid();
        r.forceActivationState(DISABLE_DEACTIVATION);
        if (!a.raycaster) a.raycaster = std::make_unique<WheelRays>();
        auto* rays = static_cast<WheelRays*>(a.raycaster.get());
        rays->world = this;
        rays->chassis = &a;
        a.vehicle = std::make_unique<btRaycastVehicle>(a.tuning, &r, rays);
        a.vehicle->setCoordinateSystem(0, 1, 2);
        const Transform* bt = a.body->transform();
        const Quat inv = Quat::Inverse(bt->rotation());
        const Vec3 center = BodyCenter(*a.body, bt->position(), bt->rotation());
        for (WheelCollider* w : a.wheels) {
            const Vec3 rel = inv * (w->transform()->position() - center);
            btRaycastVehicle::btVehicleTuning tuning;
            tuning.m_maxSuspensionTravelCm = std::max(0.0f, w->suspensionDistance) * 100.0f;
            tuning.m_maxSuspensionForce = 1e7f;
            // The axle along +x puts Bullet's wheel forward on -z, which is the engine's forward.
            btWheelInfo& info = a.vehicle->addWheel(ToBt(rel), btVector3(0, -1, 0), btVector3(1, 0, 0),
                                                    std::max(0.0f, w->suspensionDistance), std::max(w->radius, 0.01f), tuning, false);
            info.m_rollInfluence = 0.1f;
            a.wheelKeys.push_back(KeyOf(*w));
        }
        dynamics.addAction(a.vehicle.get());
    }

    void PoseWheels(Actor& a) {
        if (!a.vehicle) return;
        const Quat bodyRot = a.body->transform()->rotation();
        for (size_t i = 0; i < a.wheels.size(); ++i) {
            WheelCollider& w = *a.wheels[i];
            // Updating the wheel's transform clears its contact flag: read that first.
            w._grounded = a.vehicle->getWheelInfo(static_cast<int>(i)).m_raycastInfo.m_isInContact;
            a.vehicle->updateWheelTransform(static_cast<int>(i), false);
            const btWheelInfo& info = a.vehicle->getWheelInfo(static_cast<int>(i));
            w._position = FromBt(info.m_worldTransform.getOrigin());
            // Bullet's wheel frame is its own convention; the pose is rebuilt in ours: the
            // body's rotation, then the steering about up, then the roll about the axle.
            // Bullet counts the roll about +z, the engine's backward axis: the sign turns.
            const float spin = -info.m_rotation * Mathf::Rad2Deg;
            w._rotation = bodyRot * Quat::AngleAxis(w.steerAngle, Vec3::up()) * Quat::AngleAxis(std::fmod(spin, 360.0f), Vec3::right());
            w._posed = true;
        }
    }

    // -----------------------------------------------------------------------------------------
    // After the step

    void WriteBack() {
        for (auto& ap : actors) {
            Actor& a = *ap;
            if (a.kind != ActorKind::Body || !a.inWorld) continue;
            btRigidBody& r = *a.rigid();
            const bool moving = a.body->isKinematic ? a.movedThisStep : r.isActive();
            if (moving) {
                const btTransform& x = r.getWorldTransform();
                const Quat q = FromBt(x.getRotation());
                const Vec3 p = FromBt(x.getOrigin()) - q * a.body->centerOfMass;
                Transform* t = a.body->transform();
                t->SetPositionAndRotation(p, q);
                a.syncedPosition = t->position();
                a.syncedRotation = t->rotation();
            }
            if (a.vehicle) PoseWheels(a);
        }
    }

    static Collider* ColliderOfPoint(const Actor& a, int index) { return a.ColliderAt(index); }

    void CollectPairs() {
        ++step;
        enters.clear();
        contacts.clear();
        const int n = dispatcher.getNumManifolds();
        for (int m = 0; m < n; ++m) {
            btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            const int points = manifold->getNumContacts();
            if (points == 0) continue;
            const btCollisionObject* o0 = manifold->getBody0();
            const btCollisionObject* o1 = manifold->getBody1();
            // Nothing can change between two things that are both at rest.
            if (!o0->isActive() && !o1->isActive()) continue;
            auto* a0 = static_cast<Actor*>(o0->getUserPointer());
            auto* a1 = static_cast<Actor*>(o1->getUserPointer());
            if (!a0 || !a1) continue;
            const bool trigger = a0->kind == ActorKind::Trigger || a1->kind == ActorKind::Trigger;
            if (a0->children.size() == 1 && a1->children.size() == 1) {
                // One collider on each side: the whole manifold is one pair, touching when any
                // of its points is.
                int i = 0;
                while (i < points && manifold->getContactPoint(i).getDistance() > kTouchDistance) ++i;
                if (i < points) Touching(manifold, *a0, *a1, a0->ChildAt(0), a1->ChildAt(0), trigger);
                continue;
            }
            uint64_t last = 0;
            for (int i = 0; i < points; ++i) {
                const btManifoldPoint& pt = manifold->getContactPoint(i);
                if (pt.getDistance() > kTouchDistance) continue;
                const physics_detail::Child* ch0 = a0->ChildAt(pt.m_index0);
                const physics_detail::Child* ch1 = a1->ChildAt(pt.m_index1);
                if (!ch0 || !ch1) continue;
                const uint64_t key = PairKey(ch0->slot, ch1->slot);
                if (key == last) continue;
                last = key;
                Touching(manifold, *a0, *a1, ch0, ch1, trigger);
            }
        }
        // Pairs not seen this step have parted, unless both sides sleep (their manifolds are not
        // refreshed then).
        for (size_t i = 0; i < pairs.size();) {
            physics_detail::TrackedPair& p = pairs[i];
            if (p.seen == step) {
                ++i;
                continue;
            }
            const Actor* a0 = p.a->_actor;
            const Actor* a1 = p.b->_actor;
            const bool asleep = a0 && a1 && a0->object && a1->object && !a0->object->isActive() && !a1->object->isActive();
            if (asleep) {
                p.seen = step;
                ++i;
                continue;
            }
            if (p.trigger) exits.push_back({p.a, p.b});
            --p.a->_pairs;
            --p.b->_pairs;
            pairs.EraseAt(i);
        }
    }

    // Two colliders touch in this step: the pair is seen, and a new pair is entered.
    void Touching(btPersistentManifold* manifold, const Actor& a0, const Actor& a1, const physics_detail::Child* ch0,
                  const physics_detail::Child* ch1, bool trigger) {
        if (!ch0 || !ch1) return;
        Collider* c0 = ch0->collider;
        Collider* c1 = ch1->collider;
        if (!c0 || !c1 || c0 == c1) return;
        auto [p, inserted] = pairs.Insert(PairKey(ch0->slot, ch1->slot));
        p->seen = step;
        if (!inserted) return;
        p->a = c0;
        p->b = c1;
        p->trigger = trigger;
        ++c0->_pairs;
        ++c1->_pairs;
        Enter e{c0, c1, trigger, contacts.size(), 0, a0.preStepVelocity, a1.preStepVelocity};
        if (a0.kind != ActorKind::Body) e.velocityA = Vec3::zero();
        if (a1.kind != ActorKind::Body) e.velocityB = Vec3::zero();
        enters.push_back(e);
        if (!trigger) AddContacts(manifold, a0, a1, c0, c1);
    }

    // The touching points of the pair in its manifold, for the enter event.
    void AddContacts(btPersistentManifold* manifold, const Actor& a0, const Actor& a1, Collider* c0, Collider* c1) {
        Enter& e = enters.back();
        for (int i = 0; i < manifold->getNumContacts(); ++i) {
            const btManifoldPoint& pt = manifold->getContactPoint(i);
            if (pt.getDistance() > kTouchDistance) continue;
            if (ColliderOfPoint(a0, pt.m_index0) != c0 || ColliderOfPoint(a1, pt.m_index1) != c1) continue;
            const Vec3 onA = FromBt(pt.getPositionWorldOnA());
            const Vec3 onB = FromBt(pt.getPositionWorldOnB());
            contacts.push_back({(onA + onB) * 0.5f, FromBt(pt.m_normalWorldOnB).normalized(), pt.getDistance()});
            ++e.contactCount;
        }
    }

    static bool Receives(const Component* c) {
        return c && !c->destroyed() && c->isActiveAndEnabled() && !c->gameObject()->destroyPending();
    }

    // The components of the collider's object, then of its body's object if that is another.
    template <typename F>
    void Tell(Collider* self, F&& call) {
        GameObject* objects[2] = {self->gameObject(), nullptr};
        if (RigidBody* b = self->_actor ? self->_actor->body : Impl::BodyFor(self->gameObject()))
            if (b->gameObject() != objects[0]) objects[1] = b->gameObject();
        const Ref<Collider> keep(self);
        for (GameObject* o : objects) {
            if (!o || o->destroyPending() || !keep) continue;
            const auto& list = o->components();
            const size_t n = list.size();
            for (size_t i = 0; i < n && i < list.size(); ++i) {
                Component* c = list[i].get();
                if (!Receives(c)) continue;
                call(c);
            }
        }
    }

    bool Eligible(const Ref<Collider>& c) const {
        Collider* p = c.get();
        return p && !p->destroyed() && !p->gameObject()->destroyPending();
    }

    void TellExit(PendingExit e) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) return;
        if (Eligible(e.a)) Tell(a, [&](Component* c) { CallGuarded(c, "OnTriggerExit", [&] { c->OnTriggerExit(*b); }); });
        if (Eligible(e.b) && e.a) Tell(b, [&](Component* c) { CallGuarded(c, "OnTriggerExit", [&] { c->OnTriggerExit(*a); }); });
    }

    void TellContact(Collider* self, Collider* other, const Enter& e, bool flip) {
        Collision& col = collision;
        col.collider = other;
        col.rigidbody = other->_actor ? other->_actor->body : nullptr;
        if (other->_actor && other->_actor->kind == ActorKind::Trigger) col.rigidbody = nullptr;
        col.gameObject = col.rigidbody ? col.rigidbody->gameObject() : other->gameObject();
        col.transform = col.gameObject->transform();
        col.relativeVelocity = flip ? e.velocityA - e.velocityB : e.velocityB - e.velocityA;
        col.contacts.clear();
        for (size_t i = 0; i < e.contactCount; ++i) {
            const RawContact& r = contacts[e.firstContact + i];
            col.contacts.push_back({r.point, flip ? -r.normalOnA : r.normalOnA, r.separation, self, other});
        }
        const Ref<Collider> keepOther(other);
        Tell(self, [&](Component* c) {
            if (!keepOther) return;
            CallGuarded(c, "OnContactEnter", [&] { c->OnContactEnter(col); });
        });
    }

    void Dispatch() {
        dispatching = true;
        // Exits queued by colliders that left, then pairs that parted, then new pairs.
        exitBatch.swap(pendingExits);
        for (size_t i = 0; i < exitBatch.size(); ++i) TellExit(exitBatch[i]);
        exitBatch.clear();
        exitBatch.swap(exits);
        for (size_t i = 0; i < exitBatch.size(); ++i) TellExit(exitBatch[i]);
        exitBatch.clear();
        for (size_t i = 0; i < enters.size(); ++i) {
            const Enter& e = enters[i];
            if (!e.trigger) continue;
            if (!Eligible(e.a) || !Eligible(e.b) || !StillPaired(e)) continue;
            Collider* a = e.a.get();
            Collider* b = e.b.get();
            Tell(a, [&](Component* c) { CallGuarded(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*b); }); });
            if (Eligible(e.a) && Eligible(e.b) && StillPaired(e))
                Tell(b, [&](Component* c) { CallGuarded(c, "OnTriggerEnter", [&] { c->OnTriggerEnter(*a); }); });
        }
        for (size_t i = 0; i < enters.size(); ++i) {
            const Enter& e = enters[i];
            if (e.trigger) continue;
            if (!Eligible(e.a) || !Eligible(e.b) || !StillPaired(e)) continue;
            // The normal on A points from B to A: A hears it as is, B hears it turned round.
            TellContact(e.a.get(), e.b.get(), e, false);
            if (Eligible(e.a) && Eligible(e.b) && StillPaired(e)) TellContact(e.b.get(), e.a.get(), e, true);
        }
        enters.clear();
        dispatching = false;
    }

    // A collider that left during the dispatch ended its pairs; its enters are void.
    bool StillPaired(const Enter& e) const { return pairs.contains(PairKey(e.a.get(), e.b.get())); }

    void FlushExitsOf(Collider* c) {
        if (pendingExits.empty()) return;
        std::vector<PendingExit> mine;
        std::erase_if(pendingExits, [&](const PendingExit& e) {
            if (e.a.raw() != c && e.b.raw() != c) return false;
            mine.push_back(e);
            return true;
        });
        for (const PendingExit& e : mine) TellExit(e);
    }

    Vec3 BodyVelocityOf(const Actor& a, bool angular) const {
        const btRigidBody* r = a.rigid();
        if (!r || !a.inWorld) return angular ? a.body->_angularVelocity : a.body->_velocity;
        return angular ? AxialFromBt(r->getAngularVelocity()) : FromBt(r->getLinearVelocity());
    }

    void Step(float dt) {
        SyncStructure();
        SyncPoses();
        ApplyMotion(dt);
        dynamics.stepSimulation(dt, 0, dt);
        WriteBack();
        CollectPairs();
        Dispatch();
    }
};

// ---------------------------------------------------------------------------------------------
// Settings

namespace {

Vec3 ReadVec3(const nlohmann::json& j, const std::string& file, const char* what) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
        throw Error(file + ": '" + what + "' must be an array of three numbers");
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

}  // namespace

PhysicsWorld::Settings PhysicsWorld::ParseSettings(std::string_view text, const std::string& file) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw Error(file + ": " + e.what());
    }
    if (!j.is_object()) throw Error(file + ": the settings must be an object");
    Settings s;
    if (j.contains("gravity")) s.gravity = ReadVec3(j["gravity"], file, "gravity");
    if (j.contains("solverIterations")) {
        if (!j["solverIterations"].is_number_integer() || j["solverIterations"].get<int>() < 1)
            throw Error(file + ": 'solverIterations' must be a positive integer");
        s.solverIterations = j["solverIterations"].get<int>();
    }
    if (j.contains("layers")) {
        const auto& layers = j["layers"];
        if (!layers.is_array() || layers.size() > kLayerCount) throw Error(file + ": 'layers' must be an array of at most 32 names");
        for (size_t i = 0; i < layers.size(); ++i) {
            if (!layers[i].is_string()) throw Error(file + ": layer " + std::to_string(i) + " must be a name");
            s.layerNames[i] = layers[i].get<std::string>();
        }
    }
    auto layerOf = [&](const nlohmann::json& name) -> int {
        if (!name.is_string()) throw Error(file + ": 'collisionMatrix' names layers by their names");
        for (int i = 0; i < kLayerCount; ++i)
            if (!s.layerNames[static_cast<size_t>(i)].empty() && s.layerNames[static_cast<size_t>(i)] == name.get<std::string>()) return i;
        throw Error(file + ": 'collisionMatrix' names an unknown layer '" + name.get<std::string>() + "'");
    };
    if (j.contains("collisionMatrix")) {
        const auto& m = j["collisionMatrix"];
        if (!m.is_object()) throw Error(file + ": 'collisionMatrix' must map layer names to the layers they collide with");
        // Each listed layer collides only with what it lists; a pair collides when neither side
        // leaves the other out.
        std::array<uint32_t, kLayerCount> rows = Settings::AllLayers();
        for (auto it = m.begin(); it != m.end(); ++it) {
            const int a = layerOf(nlohmann::json(it.key()));
            if (!it.value().is_array()) throw Error(file + ": 'collisionMatrix." + it.key() + "' must be an array of layer names");
            uint32_t row = 0;
            for (const auto& name : it.value()) row |= 1u << layerOf(name);
            rows[static_cast<size_t>(a)] = row;
        }
        for (int a = 0; a < kLayerCount; ++a)
            for (int b = 0; b < kLayerCount; ++b) {
                const bool both = ((rows[static_cast<size_t>(a)] >> b) & 1u) && ((rows[static_cast<size_t>(b)] >> a) & 1u);
                if (!both) s.collisionMasks[static_cast<size_t>(a)] &= ~(1u << b);
            }
    }
    return s;
}

PhysicsWorld::Settings PhysicsWorld::LoadSettings(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error(file.string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return ParseSettings(text.str(), file.string());
}

// ---------------------------------------------------------------------------------------------
// The module

PhysicsWorld::PhysicsWorld(Engine& engine, const Settings& settings) : _engine(&engine), _impl(std::make_unique<Impl>(this)) {
    _impl->settings = settings;
    _impl->dynamics.setGravity(ToBt(settings.gravity));
    _impl->dynamics.getSolverInfo().m_numIterations = std::max(1, settings.solverIterations);
}

std::unique_ptr<PhysicsWorld> PhysicsWorld::Install(Engine& engine) {
    static constexpr std::string_view kJson[] = {".json"};
    Settings settings;
    if (auto file = ContentPath::Find("Physics", ContentPath::DefaultRoots(), kJson)) settings = LoadSettings(*file);
    return Install(engine, settings);
}

std::unique_ptr<PhysicsWorld> PhysicsWorld::Install(Engine& engine, const Settings& settings) {
    std::unique_ptr<PhysicsWorld> world(new PhysicsWorld(engine, settings));
    Worlds().push_back(world.get());
    engine.AddModule(world.get());
    // Whatever exists already joins: bodies first, so colliders find them.
    for (GameObject* o : engine.objects())
        for (const auto& c : o->components())
            if (auto* b = dynamic_cast<RigidBody*>(c.get()); b && b->isActiveAndEnabled()) world->AddBody(b);
    for (GameObject* o : engine.objects())
        for (const auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* col = dynamic_cast<Collider*>(c.get())) world->AddCollider(col);
            else if (auto* w = dynamic_cast<WheelCollider*>(c.get())) world->AddWheel(w);
        }
    return world;
}

PhysicsWorld* PhysicsWorld::Current() {
    Engine* e = Engine::CurrentOrNull();
    if (!e) return nullptr;
    for (PhysicsWorld* w : Worlds())
        if (w->_engine == e) return w;
    return nullptr;
}

PhysicsWorld::~PhysicsWorld() {
    _engine->RemoveModule(this);
    std::erase(Worlds(), this);
    // Components outlive the world when it goes first: cut their links to it.
    for (auto& a : _impl->actors) {
        if (a->body) {
            if (a->kind == ActorKind::Body) a->body->_actor = nullptr;
        }
        for (auto* list : {&a->children, &a->waiting})
            for (auto& ch : *list)
                if (ch.collider) ch.collider->_actor = nullptr;
        for (WheelCollider* w : a->wheels) w->_world = nullptr;
    }
    for (GameObject* o : _engine->objects())
        for (const auto& c : o->components()) {
            if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->_world == this) {
                col->_world = nullptr;
                col->_actor = nullptr;
                col->_registered = false;
                col->_pairs = col->_ignores = 0;
            } else if (auto* b = dynamic_cast<RigidBody*>(c.get()); b && b->_world == this) {
                b->_world = nullptr;
                b->_actor = nullptr;
                b->_registered = false;
            } else if (auto* w = dynamic_cast<WheelCollider*>(c.get()); w && w->_world == this) {
                w->_world = nullptr;
                w->_registered = false;
            }
        }
}

void PhysicsWorld::OnPhysicsStep(float fixedDt) { _impl->Step(fixedDt); }

Vec3 PhysicsWorld::gravity() const { return _impl->settings.gravity; }

void PhysicsWorld::set_gravity(Vec3 g) {
    _impl->settings.gravity = g;
    _impl->dynamics.setGravity(ToBt(g));
    for (auto& a : _impl->actors)
        if (a->kind == ActorKind::Body && a->inWorld) {
            _impl->ApplyGravity(*a);
            a->rigid()->activate(true);
        }
}

void PhysicsWorld::set_solverIterations(int n) {
    _impl->settings.solverIterations = std::max(1, n);
    _impl->dynamics.getSolverInfo().m_numIterations = _impl->settings.solverIterations;
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return _impl->LayersCollide(a, b);
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        Log::Error("layers {} and {}: a layer is 0..31", a, b);
        return;
    }
    auto& m = _impl->settings.collisionMasks;
    if (collide) {
        m[static_cast<size_t>(a)] |= 1u << b;
        m[static_cast<size_t>(b)] |= 1u << a;
    } else {
        m[static_cast<size_t>(a)] &= ~(1u << b);
        m[static_cast<size_t>(b)] &= ~(1u << a);
    }
    _impl->layersDirty = true;
}

const std::string& PhysicsWorld::LayerName(int layer) const {
    static const std::string none;
    if (layer < 0 || layer >= kLayerCount) return none;
    return _impl->settings.layerNames[static_cast<size_t>(layer)];
}

int PhysicsWorld::LayerOf(std::string_view name) const {
    for (int i = 0; i < kLayerCount; ++i)
        if (!name.empty() && _impl->settings.layerNames[static_cast<size_t>(i)] == name) return i;
    return -1;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                           QueryTriggerInteraction triggers) {
    hit = RaycastHit{};
    const Vec3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
    // What code changed since the last step is what the ray must see.
    _impl->SyncStructure();
    _impl->SyncPoses();
    const float length = std::min(maxDistance, kLongestRay);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    Impl::RayQuery q(_impl.get(), from, to, layerMask, triggers == QueryTriggerInteraction::Ignore);
    _impl->dynamics.rayTest(from, to, q);
    if (!q.hasHit() || !q.collider) return false;
    hit.point = FromBt(q.point);
    hit.normal = FromBt(q.normal).normalized();
    hit.distance = q.m_closestHitFraction * length;
    hit.collider = q.collider;
    const Actor* a = q.collider->_actor;
    hit.rigidbody = a ? a->body : nullptr;
    hit.transform = hit.rigidbody ? hit.rigidbody->transform() : q.collider->transform();
    return true;
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    const uint64_t key = PairKey(a, b);
    if (ignore) {
        if (!_impl->ignored.insert(key).second) return;
        ++a->_ignores;
        ++b->_ignores;
    } else {
        if (!_impl->ignored.erase(key)) return;
        --a->_ignores;
        --b->_ignores;
    }
    // Pairs already found are dropped or looked for again.
    for (Collider* c : {a, b})
        if (Actor* actor = c->_actor; actor && actor->inWorld) _impl->dynamics.refreshBroadphaseProxy(actor->object.get());
}

bool PhysicsWorld::IsIgnored(const Collider* a, const Collider* b) const {
    return a && b && _impl->ignored.count(PairKey(a, b)) != 0;
}

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->_registered || c->_leaving) return;
    c->_world = this;
    c->_registered = true;
    _impl->pendingColliders.emplace_back(c);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (!c->_registered) return;
    c->_registered = false;
    _impl->Detach(c);
}

void PhysicsWorld::ColliderDestroyed(Collider* c) {
    RemoveCollider(c);
    _impl->FlushExitsOf(c);
    if (c->_ignores > 0) {
        for (auto it = _impl->ignored.begin(); it != _impl->ignored.end();) {
            const uint64_t k = *it;
            if ((k >> 32) == c->id().slot || (k & 0xffffffffu) == c->id().slot) it = _impl->ignored.erase(it);
            else ++it;
        }
        c->_ignores = 0;
    }
    c->_world = nullptr;
}

void PhysicsWorld::AddBody(RigidBody* b) {
    if (b->_registered || b->_leaving) return;
    b->_world = this;
    b->_registered = true;
    _impl->pendingBodies.emplace_back(b);
}

void PhysicsWorld::RemoveBody(RigidBody* b) {
    if (!b->_registered) return;
    b->_registered = false;
    _impl->DetachBody(b);
}

void PhysicsWorld::AddWheel(WheelCollider* w) {
    if (w->_registered || w->_leaving) return;
    w->_world = this;
    w->_registered = true;
    _impl->pendingWheels.emplace_back(w);
}

void PhysicsWorld::RemoveWheel(WheelCollider* w) {
    if (!w->_registered) return;
    w->_registered = false;
    _impl->DetachWheel(w);
}

void PhysicsWorld::PushVelocity(RigidBody* b) {
    Actor* a = b->_actor;
    if (!a || !a->inWorld || b->isKinematic) return;
    btRigidBody& r = *a->rigid();
    if (b->_velocityPending) r.setLinearVelocity(ToBt(b->_velocity));
    if (b->_angularVelocityPending) r.setAngularVelocity(AxialToBt(b->_angularVelocity));
    b->_velocityPending = b->_angularVelocityPending = false;
    r.activate(true);
}

Vec3 PhysicsWorld::BodyVelocity(const RigidBody* b, bool angular) const {
    const Actor* a = b->_actor;
    if (!a) return angular ? b->_angularVelocity : b->_velocity;
    return _impl->BodyVelocityOf(*a, angular);
}

bool PhysicsWorld::BodySleeping(const RigidBody* b) const {
    const Actor* a = b->_actor;
    return a && a->inWorld && !a->object->isActive();
}

void PhysicsWorld::WakeBody(RigidBody* b, bool wake) {
    Actor* a = b->_actor;
    if (!a || !a->inWorld) return;
    btRigidBody& r = *a->rigid();
    if (wake) {
        r.activate(true);
    } else if (r.getActivationState() != DISABLE_DEACTIVATION) {
        r.setLinearVelocity(btVector3(0, 0, 0));
        r.setAngularVelocity(btVector3(0, 0, 0));
        r.setActivationState(ISLAND_SLEEPING);
    }
}

Bounds PhysicsWorld::ColliderBounds(const Collider* c) const {
    const Actor* a = c->_actor;
    if (!a || !a->inWorld) return {};
    btVector3 lo, hi;
    if (a->kind == ActorKind::Body) {
        if (c->_child < 0 || a->children.empty()) return {};
        if (!a->shape->isCompound()) {
            a->shape->getAabb(a->object->getWorldTransform(), lo, hi);
            const Vec3 l{lo.x(), lo.y(), -hi.z()};
            const Vec3 h{hi.x(), hi.y(), -lo.z()};
            return {(l + h) * 0.5f, (h - l) * 0.5f};
        }
        const auto* compound = static_cast<const btCompoundShape*>(a->shape);
        if (c->_child >= compound->getNumChildShapes()) return {};
        const btTransform x = a->object->getWorldTransform() * compound->getChildTransform(c->_child);
        compound->getChildShape(c->_child)->getAabb(x, lo, hi);
    } else {
        a->object->getCollisionShape()->getAabb(a->object->getWorldTransform(), lo, hi);
    }
    // z turns round at the edge, so the low and high ends swap.
    const Vec3 l{lo.x(), lo.y(), -hi.z()};
    const Vec3 h{hi.x(), hi.y(), -lo.z()};
    return {(l + h) * 0.5f, (h - l) * 0.5f};
}

}  // namespace engine
