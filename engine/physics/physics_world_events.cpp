// Events: the pairs that touch, their contacts, and the enters and exits told to components.
#include "engine/physics/physics_world_impl.h"

#include "engine/core/guard.h"

namespace engine {

// Ends the collider's pairs at once instead of leaving them for CollectPairs to drop. Only trigger
// pairs queue an exit; solid pairs end unannounced. Both colliders' counts drop with each pair,
// which keeps the early return on _pairs valid.
void PhysicsWorld::Impl::EndPairs(Collider* c) {
    if (c->_pairs <= 0) return;
    for (size_t i = 0; i < pairs.size();) {
        physics_detail::TrackedPair& p = pairs[i];
        if (p.a == c || p.b == c) {
            if (p.trigger) pendingExits.push_back({p.a, p.b});
            --p.a->_pairs;
            --p.b->_pairs;
            // Another pair may now stand at i, so i stays put.
            pairs.EraseAt(i);
        } else {
            ++i;
        }
    }
}

// Stamps the pairs touching now with the new step number, then drops those with an older stamp.
// Dispatch reads the enters and contacts gathered here, so this has to run before it.
void PhysicsWorld::Impl::CollectPairs() {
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
        // Points of several child shapes can share this manifold. Comparing with the previous key
        // only saves lookups: points keyed P, P, Q call Touching twice, and with P, Q, P the third
        // call finds P already in the table.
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
        // Solid pairs part silently, but erasing them still matters: the next touch then inserts a
        // fresh pair and gives a new enter.
        if (p.trigger) exits.push_back({p.a, p.b});
        --p.a->_pairs;
        --p.b->_pairs;
        pairs.EraseAt(i);
    }
}

void PhysicsWorld::Impl::Touching(btPersistentManifold* manifold, const Actor& a0, const Actor& a1, const physics_detail::Child* ch0,
              const physics_detail::Child* ch1, bool trigger) {
    if (!ch0 || !ch1) return;
    Collider* c0 = ch0->collider;
    Collider* c1 = ch1->collider;
    if (!c0 || !c1 || c0 == c1) return;
    // If the pair was already touching, only its stamp is renewed, so an enter is made once per
    // touch and not once per step.
    auto [p, inserted] = pairs.Insert(PairKey(ch0->slot, ch1->slot));
    p->seen = step;
    if (!inserted) return;
    p->a = c0;
    p->b = c1;
    p->trigger = trigger;
    ++c0->_pairs;
    ++c1->_pairs;
    // contacts.size() marks where this pair's points will begin, so AddContacts has to append them
    // before another enter is recorded.
    Enter e{c0, c1, trigger, contacts.size(), 0, a0.preStepVelocity, a1.preStepVelocity};
    if (a0.kind != ActorKind::Body) e.velocityA = Vec3::zero();
    if (a1.kind != ActorKind::Body) e.velocityB = Vec3::zero();
    enters.push_back(e);
    if (!trigger) AddContacts(manifold, a0, a1, c0, c1);
}

void PhysicsWorld::Impl::AddContacts(btPersistentManifold* manifold, const Actor& a0, const Actor& a1, Collider* c0, Collider* c1) {
    Enter& e = enters.back();
    for (int i = 0; i < manifold->getNumContacts(); ++i) {
        const btManifoldPoint& pt = manifold->getContactPoint(i);
        if (pt.getDistance() > kTouchDistance) continue;
        // A compound's manifold may also hold points of its other children; only those of this
        // pair are counted.
        if (ColliderOfPoint(a0, pt.m_index0) != c0 || ColliderOfPoint(a1, pt.m_index1) != c1) continue;
        const Vec3 onA = FromBt(pt.getPositionWorldOnA());
        const Vec3 onB = FromBt(pt.getPositionWorldOnB());
        // The point lies halfway between the two surfaces: heights 0.004 and -0.004 give 0.
        // Bullet's normal on B points towards A, the direction RawContact keeps.
        contacts.push_back({(onA + onB) * 0.5f, FromBt(pt.m_normalWorldOnB).normalized(), pt.getDistance()});
        ++e.contactCount;
    }
}

bool PhysicsWorld::Impl::Receives(const Component* c) {
    return c && !c->destroyed() && c->isActiveAndEnabled() && !c->gameObject()->destroyPending();
}

// Handlers can change the scene while this runs. keep stops the second object from being told once
// the collider is gone, and Receives is asked again before each call.
template <typename F>
void PhysicsWorld::Impl::Tell(Collider* self, F&& call) {
    GameObject* objects[2] = {self->gameObject(), nullptr};
    if (RigidBody* b = self->_actor ? self->_actor->body : Impl::BodyFor(self->gameObject()))
        if (b->gameObject() != objects[0]) objects[1] = b->gameObject();
    const Ref<Collider> keep(self);
    for (GameObject* o : objects) {
        if (!o || o->destroyPending() || !keep) continue;
        const auto& list = o->components();
        const size_t n = list.size();
        // n is fixed beforehand, so components a handler adds are not called in this round; the
        // second test covers a list that has shrunk.
        for (size_t i = 0; i < n && i < list.size(); ++i) {
            Component* c = list[i].get();
            if (!Receives(c)) continue;
            call(c);
        }
    }
}

bool PhysicsWorld::Impl::Eligible(const Ref<Collider>& c) const {
    Collider* p = c.get();
    return p && !p->destroyed() && !p->gameObject()->destroyPending();
}

// Takes the exit by value, so its references do not depend on the vector it came from while
// handlers run. Each side is handed the other, hence both must still resolve.
void PhysicsWorld::Impl::TellExit(PendingExit e) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b) return;
    if (Eligible(e.a)) Tell(a, [&](Component* c) { CallGuarded(c, "OnTriggerExit", [&] { c->OnTriggerExit(*b); }); });
    if (Eligible(e.b) && e.a) Tell(b, [&](Component* c) { CallGuarded(c, "OnTriggerExit", [&] { c->OnTriggerExit(*a); }); });
}

void PhysicsWorld::Impl::TellContact(Collider* self, Collider* other, const Enter& e, bool flip) {
    Collision& col = collision;
    col.collider = other;
    col.rigidbody = other->_actor ? other->_actor->body : nullptr;
    if (other->_actor && other->_actor->kind == ActorKind::Trigger) col.rigidbody = nullptr;
    col.gameObject = col.rigidbody ? col.rigidbody->gameObject() : other->gameObject();
    col.transform = col.gameObject->transform();
    // The other side's velocity as seen from self. If A falls at (0, -5, 0) onto a static B, A
    // hears (0, 5, 0) and B hears (0, -5, 0).
    col.relativeVelocity = flip ? e.velocityA - e.velocityB : e.velocityB - e.velocityA;
    col.contacts.clear();
    for (size_t i = 0; i < e.contactCount; ++i) {
        const RawContact& r = contacts[e.firstContact + i];
        col.contacts.push_back({r.point, flip ? -r.normalOnA : r.normalOnA, r.separation, self, other});
    }
    // A handler may destroy the other collider; the components after it are then skipped, since
    // col still points at it.
    const Ref<Collider> keepOther(other);
    Tell(self, [&](Component* c) {
        if (!keepOther) return;
        CallGuarded(c, "OnContactEnter", [&] { c->OnContactEnter(col); });
    });
}

// Exits are walked in exitBatch, so those that handlers queue in pendingExits wait for a later
// dispatch instead of growing the list being read. Trigger enters all go out before the first
// contact enter.
void PhysicsWorld::Impl::Dispatch() {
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
        // An earlier handler may have removed either side. Eligible comes first because
        // StillPaired reads both colliders to form the key.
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

void PhysicsWorld::Impl::FlushExitsOf(Collider* c) {
    if (pendingExits.empty()) return;
    std::vector<PendingExit> mine;
    // The exits are taken out before any is told: handlers may change pendingExits, and Dispatch
    // would otherwise tell these again.
    std::erase_if(pendingExits, [&](const PendingExit& e) {
        if (e.a.raw() != c && e.b.raw() != c) return false;
        mine.push_back(e);
        return true;
    });
    for (const PendingExit& e : mine) TellExit(e);
}

}  // namespace engine
