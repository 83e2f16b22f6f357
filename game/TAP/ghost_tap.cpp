#include "game/TAP/ghost_tap.h"

#include "game/TAP/taker.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"

namespace {
const std::string kPutArea = "PutArea";
}

void GhostTAP::MovePosition(engine::Vec3 position) { transform()->set_position(position); }

void GhostTAP::MoveRotation(engine::Quat rotation) { transform()->set_rotation(rotation); }

void GhostTAP::OnCreate() {
    renderers.clear();
    for (engine::MeshRenderer* r : gameObject()->GetComponentsInChildren<engine::MeshRenderer>()) renderers.emplace_back(r);
    // Has to follow the loop above, since the box is measured from the collected renderers.
    InitTrigger();
}

void GhostTAP::InitTrigger() {
    engine::Vec3 low;
    engine::Vec3 high;
    int counted = 0;
    for (const auto& ref : renderers) {
        const engine::MeshRenderer* r = ref.get();
        if (!r) continue;
        const engine::Bounds b = r->bounds();
        if (counted == 0) {
            low = b.min();
            high = b.max();
        } else {
            low = engine::Vec3::Min(low, b.min());
            high = engine::Vec3::Max(high, b.max());
        }
        ++counted;
    }

    auto body = std::make_unique<engine::RigidBody>();
    body->isKinematic = true;
    gameObject()->AddComponent(std::move(body), engine::TypeOf<engine::RigidBody>());

    // The size is the union's extent along the world axes, taken as it is for the box's own
    // axes, and the box sits on the union's middle: on the parts' average middle instead, a
    // preview whose parts crowd to one side (a launcher's head above thin legs) has a box that
    // stops short of its own feet and never meets the ground it stands on. Without renderers the
    // box sits at the preview's origin with no size.
    auto box = std::make_unique<engine::BoxCollider>();
    box->center = counted > 0 ? transform()->InverseTransformPoint((low + high) * 0.5f) : engine::Vec3::zero();
    box->size = high - low;
    box->isTrigger = true;
    trigger = static_cast<engine::BoxCollider*>(gameObject()->AddComponent(std::move(box), engine::TypeOf<engine::BoxCollider>()));
}

void GhostTAP::OnTriggerEnter(engine::Collider& other) {
    if (other.isTrigger) return;
    // Written even when a "PutArea" adds nothing, so touching one repaints the preview.
    set_count(count() + (other.CompareTag(kPutArea) ? 0 : 1));
}

void GhostTAP::OnTriggerExit(engine::Collider& other) {
    // Skips the same colliders that add nothing on entry, so that entries and exits balance.
    if (other.isTrigger || other.CompareTag(kPutArea)) return;
    set_count(count() - 1);
}

void GhostTAP::set_count(int value) {
    // With two obstacles the count goes 1, 2, 1, 0 as they come and go, and the preview turns
    // green only at the final 0.
    if (value != 0) Red();
    else Green();
    _count = value;
}

void GhostTAP::Red() {
    if (const Taker* t = taker.get()) SetMaterial(t->blockedPaint());
    canBePut = false;
}

void GhostTAP::Green() {
    if (const Taker* t = taker.get()) SetMaterial(t->canPutPaint());
    canBePut = true;
}

void GhostTAP::SetMaterial(const std::shared_ptr<engine::Material>& material) {
    for (const auto& ref : renderers)
        if (engine::MeshRenderer* r = ref.get()) r->set_material(material);
}

void GhostTAP::Repaint() {
    if (const Taker* t = taker.get()) SetMaterial(_count != 0 ? t->blockedPaint() : t->canPutPaint());
}

void GhostTAP::OnDeactivate() {
    // Hidden previews are green but not placeable, and count again from zero when shown.
    Green();
    _count = 0;
    // Must come after Green, which sets the flag to true.
    canBePut = false;
}

void GhostTAP::Register(engine::TypeBuilder<GhostTAP>& t) {
    t.Name("GhostTAP")
        .Field("taker", &GhostTAP::taker)
        .Field("canBePut", &GhostTAP::canBePut)
        .Field("renderers", &GhostTAP::renderers)
        .Field("trigger", &GhostTAP::trigger)
        .EntryPoint("MovePosition", &GhostTAP::MovePosition);
}

CROSSWIRE_REGISTER(GhostTAP)
