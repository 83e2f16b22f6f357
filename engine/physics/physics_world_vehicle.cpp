// Wheels: the bodies that carry wheels drive as Bullet raycast vehicles.
#include "engine/physics/physics_world_impl.h"

#include "engine/math/mathf.h"

#include <algorithm>

namespace engine {

void PhysicsWorld::Impl::AttachWheel(WheelCollider* w) {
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

void PhysicsWorld::Impl::DetachWheel(WheelCollider* w) {
    std::erase_if(looseWheels, [w](const Ref<WheelCollider>& r) { return r.raw() == w; });
    for (auto& a : actors)
        if (a->kind == ActorKind::Body && std::erase(a->wheels, w)) a->vehicleDirty = true;
    w->_grounded = false;
}

WheelKey PhysicsWorld::Impl::KeyOf(const WheelCollider& w) const {
    const Transform* t = w.transform();
    return {w.radius, w.suspensionDistance, t->localPosition(), t->parent()};
}

void PhysicsWorld::Impl::SyncVehicle(Actor& a, float dt) {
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

void PhysicsWorld::Impl::BuildVehicle(Actor& a) {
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

void PhysicsWorld::Impl::PoseWheels(Actor& a) {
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

}  // namespace engine
