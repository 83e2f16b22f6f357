/*
 * Runs the game's bodies, colliders and wheels in Bullet and keeps both sides in agreement. Adding
 * a component only queues it; SyncStructure later turns the queues into actors and rebuilds those
 * whose settings changed. A step then pushes poses moved by code into Bullet, applies queued
 * motion, simulates, writes poses back and reports contacts. A ray cast runs the two sync stages
 * first, so it sees changes made since the last step. Components and actors point at each other,
 * so each way of removing one must cut both links.
 */
#include "engine/physics/physics_world_impl.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/content_path.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>

namespace engine {

PhysicsWorld::Impl::Impl(PhysicsWorld* o) : owner(o), dispatcher(&config), dynamics(&dispatcher, &broadphase, &solver, &config) {
    filter.world = this;
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    // Bullet now refreshes the boxes of active objects only, so code that moves an object by hand
    // must call updateSingleAabb itself, as SyncPoses and ApplyQueued do.
    dynamics.setForceUpdateAllAabbs(false);
    // These two hooks are globals of Bullet, shared by all its worlds. The callback therefore
    // keeps no state and finds its world through the collider.
    gCompoundChildShapePairCallback = &ChildShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
}

// Bullet's world holds plain pointers to the objects, so they are taken out while it still exists.
PhysicsWorld::Impl::~Impl() {
    for (auto& a : actors) Release(*a);
    actors.clear();
}

// Filters collider against collider inside compound shapes, where one body can carry colliders on
// different layers or with different ignored partners. ActorsMayTouch sees whole actors and cannot
// decide that.
bool PhysicsWorld::Impl::ChildShapesMayTouch(const btCollisionShape* s0, const btCollisionShape* s1) {
    Collider* a = ColliderOfShape(s0);
    Collider* b = ColliderOfShape(s1);
    // With no collider or no world there is no rule to apply, so the pair stays in.
    if (!a || !b || !a->_world) return true;
    const Impl& w = *a->_world->_impl;
    if (!w.LayersCollide(a->gameObject()->layer(), b->gameObject()->layer())) return false;
    return w.ignored.empty() || !w.ignored.count(PairKey(a, b));
}

// The one collider an actor stands for, or null for a body with none or several. On null
// ActorsMayTouch skips its ignore test, and ChildShapesMayTouch decides for each child.
const Collider* PhysicsWorld::Impl::Single(const Actor& a) {
    if (a.kind != ActorKind::Body) return a.owner;
    return a.children.size() == 1 ? a.children[0].collider : nullptr;
}

// Decides whether two whole actors may pair at all, from the cheap tests to the lookup in the
// ignored set. A true result can still be narrowed per child by ChildShapesMayTouch.
bool PhysicsWorld::Impl::ActorsMayTouch(const Actor& a, const Actor& b) const {
    if (!a.solid() || !b.solid()) return false;
    const bool trigger = a.kind == ActorKind::Trigger || b.kind == ActorKind::Trigger;
    // Static and kinematic things only meet through triggers.
    if (!trigger && !Dynamic(a) && !Dynamic(b)) return false;
    // A trigger riding on a body does not report that body or its other triggers.
    const RigidBody* ba = a.body;
    const RigidBody* bb = b.body;
    // The null test matters: a free-standing trigger and a static collider both have no body and
    // would otherwise count as parts of the same one.
    if (ba && ba == bb) return false;
    // Tested in one direction, which relies on symmetric layer masks, as SetLayersCollide writes
    // them.
    if (!(a.layerBits & b.collideMask)) return false;
    if (!ignored.empty()) {
        const Collider* ca = Single(a);
        const Collider* cb = Single(b);
        if (ca && cb && ignored.count(PairKey(ca, cb))) return false;
    }
    return true;
}

// The index must equal the actor's place in the list, since DestroyActor finds it by that. The
// list holds pointers, so the returned reference survives its growth.
Actor& PhysicsWorld::Impl::NewActor(ActorKind kind) {
    auto a = std::make_unique<Actor>();
    a->kind = kind;
    a->index = actors.size();
    actors.push_back(std::move(a));
    return *actors.back();
}

void PhysicsWorld::Impl::RemoveFromWorld(Actor& a) {
    if (!a.inWorld) return;
    if (a.vehicle) dynamics.removeAction(a.vehicle.get());
    // Must come before the removal: WakeAround does nothing for an actor that has left the world.
    // Without it a box asleep on a removed shelf would stay hanging in the air.
    WakeAround(a);
    if (btRigidBody* r = a.rigid()) dynamics.removeRigidBody(r);
    else dynamics.removeCollisionObject(a.object.get());
    a.inWorld = false;
}

// Frees users before what they use: the vehicle before its raycaster, the object before its
// shapes. Bullet does not own shapes and would be left with dangling pointers in the other order.
void PhysicsWorld::Impl::Release(Actor& a) {
    RemoveFromWorld(a);
    a.vehicle.reset();
    a.raycaster.reset();
    a.object.reset();
    a.root.reset();
    a.shapes.clear();
}

// Fills the gap with the last actor instead of shifting the rest. Destroying actor 1 of 0..3 moves
// actor 3 to place 1 and sets its index to 1. The order of the list changes, so a loop that
// destroys actors must look at the same place again.
void PhysicsWorld::Impl::DestroyActor(Actor* a) {
    Release(*a);
    const size_t i = a->index;
    if (i + 1 != actors.size()) {
        std::swap(actors[i], actors.back());
        actors[i]->index = i;
    }
    actors.pop_back();
}

// Wakes the dynamic objects whose broadphase boxes overlap this actor's box, grown by 0.05 on each
// side so that neighbours that merely touch it are found too. Sleeping objects are not simulated
// and would not notice that something beside them went or moved.
void PhysicsWorld::Impl::WakeAround(Actor& a) {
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

// The nearest body at or above the object. One that is not registered or has no actor yet is
// passed over and the search goes on upwards, which is why bodies must be attached before
// colliders.
RigidBody* PhysicsWorld::Impl::BodyFor(const GameObject* o) {
    for (const Transform* t = o->transform(); t; t = t->parent())
        if (auto* b = t->gameObject()->GetComponent<RigidBody>())
            if (b->_registered && b->_actor) return b;
    return nullptr;
}

// Gives a collider its place. A trigger gets an actor of its own, even below a body; a solid one
// below a body becomes a child of that body's actor; any other becomes a static actor. A collider
// that already has an actor is left alone, so being queued twice does no harm.
void PhysicsWorld::Impl::Attach(Collider* c) {
    if (!c->_registered || c->_actor) return;
    if (c->isTrigger) {
        Actor& a = NewActor(ActorKind::Trigger);
        a.owner = c;
        a.body = BodyFor(c->gameObject());
        // The body keeps a list of its triggers so that DetachBody can find them and let them look
        // for another body.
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
        // Only marked, not built, so several colliders joining in one pass cost one build. Until
        // then _child is -1 and ColliderBounds gives empty bounds.
        a.dirty = true;
        return;
    }
    Actor& a = NewActor(ActorKind::Static);
    a.owner = c;
    c->_actor = &a;
    c->_child = 0;
    Build(a);
}

void PhysicsWorld::Impl::Detach(Collider* c) {
    Actor* a = c->_actor;
    if (!a) return;
    EndPairs(c);
    c->_actor = nullptr;
    c->_child = -1;
    if (a->kind == ActorKind::Body) {
        // Entries are blanked, not erased, so the others keep their places. Code that walks
        // children or waiting must therefore expect a null collider.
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
    // A static or trigger actor exists for this one collider and goes with it.
    DestroyActor(a);
}

void PhysicsWorld::Impl::AttachBody(RigidBody* b) {
    if (!b->_registered || b->_actor) return;
    Actor& a = NewActor(ActorKind::Body);
    a.body = b;
    b->_actor = &a;
    // Colliders and wheels below it that were static or on a body further up join it.
    for (Collider* c : b->gameObject()->GetComponentsInChildren<Collider>())
        if (c->_registered) {
            // Colliders of a body further down are detached as well; when the queue is worked off,
            // BodyFor leads them back to that nearer body. SyncStructure handles colliders after
            // bodies, so this happens in the same pass.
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

// Takes a body out and queues its colliders, triggers and wheels again, so they can join a body
// further up or, for solid colliders, turn static.
void PhysicsWorld::Impl::DetachBody(RigidBody* b) {
    Actor* a = b->_actor;
    if (!a) return;
    // Saved before the actor goes, because BodyVelocity answers from these fields once there is
    // none.
    b->_velocity = BodyVelocityOf(*a, false);
    b->_angularVelocity = BodyVelocityOf(*a, true);
    // The links are cut by hand here: Detach would rebuild the body for each collider, just before
    // it is destroyed.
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
    // Walks a copy, since Detach erases the trigger from the body's own list.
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

// Brings the actors in line with the components. The queues come first, in the order bodies,
// colliders, wheels; then each actor is compared with the settings it was built from, because
// fields are changed directly and nobody announces it.
void PhysicsWorld::Impl::SyncStructure() {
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
        // An actor carries its layer bits and mask, so a change in the matrix rebuilds them all.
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
            // Changes are handled by cost: these three need a rebuild, damping and constraints are
            // set on the existing body, and a change of gravity alone takes the shortest path.
            if (k.kinematic != b.isKinematic || k.mass != b.mass || !Same(k.centerOfMass, b.centerOfMass)) {
                a.dirty = true;
            } else if (k.drag != b.drag || k.angularDrag != b.angularDrag || k.freezeRotation != b.freezeRotation ||
                       k.constraints != b.constraints) {
                ApplyBodyParams(a);
            } else if (k.useGravity != b.useGravity) {
                a.bodyKey.useGravity = b.useGravity;
                ApplyGravity(a);
                // A sleeping body would not react to the new gravity.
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
                // Detach destroyed this actor and moved the last one into place i, so that place
                // is looked at again. At i = 0 the unsigned index wraps round and the loop's ++i
                // brings it back to 0. The reference a is dead from Detach on.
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
                            // Only queued here; the pass after the loop gives it a trigger actor
                            // of its own.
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
        // A trigger that turned solid may have joined a body that the loop had already gone past.
        // Building it now keeps the coming step or ray from using the old shape.
        for (auto& a : actors)
            if (a->dirty) Build(*a);
    }
}

// Carries poses set by code into Bullet. The synced pose is the one both sides last agreed on, and
// WriteBack updates it too, so motion that came from the simulation is not taken for a teleport.
void PhysicsWorld::Impl::SyncPoses() {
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
            // With the old and new pose equal, Bullet derives no sweep velocity for a teleported
            // kinematic body.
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
            // Called at the old place and again at the new one: things resting on the collider
            // must fall, and things it now touches must respond.
            WakeAround(a);
            Vec3 sp;
            Quat sq;
            ShapePose(*a.owner, sp, sq);
            a.object->setWorldTransform(ToBt(sp, sq));
            a.object->setInterpolationWorldTransform(a.object->getWorldTransform());
            dynamics.updateSingleAabb(a.object.get());
            WakeAround(a);
            // The transform's pose is stored, not the shape's, because that is what the test above
            // compares.
            a.syncedPosition = p;
            a.syncedRotation = q;
        }
    }
}

// Hands over what the component gathered since the last step: velocities first, then moves, then
// forces. A kinematic body takes the moves only; its velocities and forces are dropped.
void PhysicsWorld::Impl::ApplyQueued(Actor& a, RigidBody& b, btRigidBody& r) {
    if (b._velocityPending || b._angularVelocityPending) {
        if (!b.isKinematic) {
            if (b._velocityPending) r.setLinearVelocity(ToBt(b._velocity));
            // Angular values are axial vectors, which mirror differently from positions when z is
            // turned round, hence a conversion of their own.
            if (b._angularVelocityPending) r.setAngularVelocity(AxialToBt(b._angularVelocity));
            r.activate(true);
        }
        b._velocityPending = b._angularVelocityPending = false;
    }
    if (b._hasMovePosition || b._hasMoveRotation) {
        // A move of one kind keeps the other half from the synced pose, so MovePosition alone does
        // not turn the body.
        const Vec3 p = b._hasMovePosition ? b._movePosition : a.syncedPosition;
        const Quat q = b._hasMoveRotation ? b._moveRotation.normalized() : a.syncedRotation;
        r.setWorldTransform(ToBt(BodyCenter(b, p, q), q));
        // A kinematic body sweeps: Bullet reads its velocity from the old pose to the new.
        if (!b.isKinematic) r.setInterpolationWorldTransform(r.getWorldTransform());
        dynamics.updateSingleAabb(&r);
        r.activate(true);
        b._hasMovePosition = b._hasMoveRotation = false;
        // WriteBack relies on this to tell which kinematic bodies need their transform updated.
        a.movedThisStep = true;
    }
    if (!b.isKinematic) {
        // Zero forces are skipped, so a sleeping body is not woken for nothing.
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
    // Cleared for kinematic bodies as well, or forces gathered meanwhile would all strike at once
    // when the body turns dynamic.
    b._force = b._torque = b._impulse = b._angularImpulse = Vec3::zero();
    b._motionPending = false;
}

void PhysicsWorld::Impl::ApplyMotion(float dt) {
    for (auto& ap : actors) {
        Actor& a = *ap;
        a.movedThisStep = false;
        if (a.kind != ActorKind::Body || !a.inWorld) continue;
        RigidBody& b = *a.body;
        btRigidBody& r = *a.rigid();
        if (b._motionPending) ApplyQueued(a, b, r);
        // Taken after the queued velocities are in and before the solver alters them.
        a.preStepVelocity = FromBt(r.getLinearVelocity());
        // Also called when the last wheel has gone but a vehicle remains, so SyncVehicle gets to
        // see that state.
        if (!a.wheels.empty() || a.vehicle) SyncVehicle(a, dt);
    }
}

// Copies simulated poses to the transforms. Sleeping bodies and kinematic ones without a queued
// move have not moved, so their transforms are left untouched.
void PhysicsWorld::Impl::WriteBack() {
    for (auto& ap : actors) {
        Actor& a = *ap;
        if (a.kind != ActorKind::Body || !a.inWorld) continue;
        btRigidBody& r = *a.rigid();
        const bool moving = a.body->isKinematic ? a.movedThisStep : r.isActive();
        if (moving) {
            const btTransform& x = r.getWorldTransform();
            const Quat q = FromBt(x.getRotation());
            // Bullet's origin is the centre of mass, so the offset is turned with the body and
            // taken off. Unrotated, with centerOfMass.y = 0.5 and Bullet's y at 2, the object is
            // at y = 1.5.
            const Vec3 p = FromBt(x.getOrigin()) - q * a.body->centerOfMass;
            Transform* t = a.body->transform();
            t->SetPositionAndRotation(p, q);
            // Read back from the transform instead of using p and q, so that any rounding on the
            // way through it is included and SyncPoses does not see a move.
            a.syncedPosition = t->position();
            a.syncedRotation = t->rotation();
        }
        // Outside the test for motion, so wheels are posed on a resting body too.
        if (a.vehicle) PoseWheels(a);
    }
}

// Reads the live velocity from Bullet, or the component's stored one while the body is not in the
// world. The actor must be that of a body, since a.body is used unchecked.
Vec3 PhysicsWorld::Impl::BodyVelocityOf(const Actor& a, bool angular) const {
    const btRigidBody* r = a.rigid();
    if (!r || !a.inWorld) return angular ? a.body->_angularVelocity : a.body->_velocity;
    return angular ? AxialFromBt(r->getAngularVelocity()) : FromBt(r->getLinearVelocity());
}

void PhysicsWorld::Impl::Step(float dt) {
    SyncStructure();
    SyncPoses();
    ApplyMotion(dt);
    // With no substeps allowed Bullet takes one step of exactly dt and keeps no leftover time.
    dynamics.stepSimulation(dt, 0, dt);
    WriteBack();
    CollectPairs();
    // Comes last, so components hear of contacts after the transforms have this step's poses.
    Dispatch();
}

// ---------------------------------------------------------------------------------------------
// The module

PhysicsWorld::PhysicsWorld(Engine& engine, const Settings& settings) : _engine(&engine), _impl(std::make_unique<Impl>(this)) {
    _impl->settings = settings;
    _impl->dynamics.setGravity(ToBt(settings.gravity));
    _impl->dynamics.getSolverInfo().m_numIterations = std::max(1, settings.solverIterations);
}

PhysicsWorld* PhysicsWorld::Install(Engine& engine) {
    static constexpr std::string_view kJson[] = {".json"};
    Settings settings;
    // The settings file is optional; the defaults of Settings stand when none is found.
    if (auto file = ContentPath::Find("Physics", ContentPath::DefaultRoots(), kJson)) settings = LoadSettings(*file);
    return Install(engine, settings);
}

// The engine takes ownership and the returned pointer is only borrowed. Existing components are
// queued here; their actors appear with the first step or ray cast.
PhysicsWorld* PhysicsWorld::Install(Engine& engine, const Settings& settings) {
    PhysicsWorld* world = engine.AddModule(std::unique_ptr<PhysicsWorld>(new PhysicsWorld(engine, settings)));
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

PhysicsWorld* PhysicsWorld::Current() { return Engine::CurrentModule<PhysicsWorld>(); }

PhysicsWorld::~PhysicsWorld() {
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
    // The actor list misses components that are still queued, and static and trigger colliders
    // were not unlinked above. The test on _world leaves components of another world alone.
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

// Bullet holds gravity per body, so each body in the world gets its own set again through
// ApplyGravity, which must respect useGravity. Sleeping bodies are woken to feel it.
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
    // The clamped number is stored, so the settings and Bullet's solver agree.
    _impl->settings.solverIterations = std::clamp(n, 1, kMaxSolverIterations);
    _impl->dynamics.getSolverInfo().m_numIterations = _impl->settings.solverIterations;
}

// A layer out of range collides with nothing.
bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return _impl->LayersCollide(a, b);
}

// Writes both halves to keep the matrix symmetric: for layers 2 and 5 it changes bit 5 of mask 2
// and bit 2 of mask 5. The actors follow at the next SyncStructure, so several calls in between
// cost one rebuild of them all.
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
    // A reference is returned, so the empty answer needs a string that outlives the call.
    static const std::string none;
    if (layer < 0 || layer >= kLayerCount) return none;
    return _impl->settings.layerNames[static_cast<size_t>(layer)];
}

// The lowest layer with the name wins. An empty name is refused, as it would match a layer that
// was left unnamed.
int PhysicsWorld::LayerOf(std::string_view name) const {
    for (int i = 0; i < kLayerCount; ++i)
        if (!name.empty() && _impl->settings.layerNames[static_cast<size_t>(i)] == name) return i;
    return -1;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                           QueryTriggerInteraction triggers) {
    hit = RaycastHit{};
    const Vec3 dir = direction.normalized();
    // The negated comparison also turns away a distance that is not a number.
    if (dir.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
    // What code changed since the last step is what the ray must see.
    _impl->SyncStructure();
    // Follows SyncStructure, because it works on actors that are already in the world. A cast can
    // therefore build and move actors; it is not a mere read.
    _impl->SyncPoses();
    // The default distance is infinite, and infinity times a zero component of dir is not a
    // number, so the ray is capped before its end point is worked out.
    const float length = std::min(maxDistance, kLongestRay);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    Impl::RayQuery q(_impl.get(), from, to, layerMask, triggers == QueryTriggerInteraction::Ignore);
    _impl->dynamics.rayTest(from, to, q);
    if (!q.hasHit() || !q.collider) return false;
    hit.point = FromBt(q.point);
    hit.normal = FromBt(q.normal).normalized();
    // The fraction runs along the capped ray: 0.25 on a ray of 100 is a distance of 25.
    hit.distance = q.m_closestHitFraction * length;
    hit.collider = q.collider;
    const Actor* a = q.collider->_actor;
    // A trigger riding on a body reports that body as well, since Attach set it on the trigger's
    // actor.
    hit.rigidbody = a ? a->body : nullptr;
    hit.transform = hit.rigidbody ? hit.rigidbody->transform() : q.collider->transform();
    return true;
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    const uint64_t key = PairKey(a, b);
    if (ignore) {
        // A pair that is already ignored must not raise the counts twice for one entry.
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

// Queues the collider; it gets an actor at the next SyncStructure, until when it can be neither
// hit nor touched.
void PhysicsWorld::AddCollider(Collider* c) {
    if (c->_registered || c->_leaving) return;
    c->_world = this;
    c->_registered = true;
    _impl->pendingColliders.emplace_back(c);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (!c->_registered) return;
    // Cleared before anything else, so Attach refuses an entry that is still waiting in the queue.
    c->_registered = false;
    _impl->Detach(c);
}

void PhysicsWorld::ColliderDestroyed(Collider* c) {
    RemoveCollider(c);
    _impl->FlushExitsOf(c);
    // The count spares colliders without ignored pairs a walk through the whole set.
    if (c->_ignores > 0) {
        for (auto it = _impl->ignored.begin(); it != _impl->ignored.end();) {
            const uint64_t k = *it;
            // The key packs two 32-bit slots in order of size, so this collider may be in either
            // half. An entry left behind would apply to any later collider with the same slot.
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
    // Cleared first, so BodyFor passes this body over when its colliders look for a new place.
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

// Applies a set velocity at once, so reading it back before the next step gives the new value.
// Without an actor in the world, or on a kinematic body, the pending flags stay for ApplyQueued to
// settle.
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

// The world-space box of one collider, or empty bounds while it is not part of a built actor.
Bounds PhysicsWorld::ColliderBounds(const Collider* c) const {
    const Actor* a = c->_actor;
    if (!a || !a->inWorld) return {};
    btVector3 lo, hi;
    if (a->kind == ActorKind::Body) {
        if (c->_child < 0 || a->children.empty()) return {};
        // Without a compound the body's shape is this collider's shape, so there is no child to
        // look up.
        if (!a->shape->isCompound()) {
            a->shape->getAabb(a->object->getWorldTransform(), lo, hi);
            const Vec3 l{lo.x(), lo.y(), -hi.z()};
            const Vec3 h{hi.x(), hi.y(), -lo.z()};
            return {(l + h) * 0.5f, (h - l) * 0.5f};
        }
        const auto* compound = static_cast<const btCompoundShape*>(a->shape);
        if (c->_child >= compound->getNumChildShapes()) return {};
        // A child is placed relative to its body, so its world pose is the body's pose times its
        // own.
        const btTransform x = a->object->getWorldTransform() * compound->getChildTransform(c->_child);
        compound->getChildShape(c->_child)->getAabb(x, lo, hi);
    } else {
        a->object->getCollisionShape()->getAabb(a->object->getWorldTransform(), lo, hi);
    }
    // z turns round at the edge, so the low and high ends swap.
    const Vec3 l{lo.x(), lo.y(), -hi.z()};
    const Vec3 h{hi.x(), hi.y(), -lo.z()};
    // Bullet's z from 2 to 5 gives l.z = -5 and h.z = -2, so the centre is -3.5 and the half size
    // 1.5.
    return {(l + h) * 0.5f, (h - l) * 0.5f};
}

}  // namespace engine
