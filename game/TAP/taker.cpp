#include "game/TAP/taker.h"

#include "game/TAP/rotation_setter.h"

#include "engine/core/engine.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"

#include <vector>

namespace {

// A flight is over once the copy is within 0.1 of its goal.
constexpr float kArrivedSqr = 0.01f;

// The copy's objects that count as active: the stripping looks at these only, so a sub-object
// that is off keeps everything it has.
void CollectActive(engine::GameObject& o, std::vector<engine::GameObject*>& out) {
    if (!o.activeSelf()) return;
    out.push_back(&o);
    for (engine::Transform* child : o.transform()->children()) CollectActive(*child->gameObject(), out);
}

template <typename T>
void RemoveAll(const std::vector<engine::GameObject*>& objects) {
    for (engine::GameObject* o : objects)
        for (T* c : o->GetComponents<T>()) o->RemoveComponentImmediate(c);
}

// One step of a flight toward a pose; true once the copy has arrived and sits exactly there.
bool StepToward(engine::Transform& moving, engine::Vec3 position, engine::Quat rotation, float speed) {
    if ((moving.position() - position).sqrMagnitude() > kArrivedSqr) {
        const float t = engine::Mathf::Clamp01(engine::Time::deltaTime() * speed);
        moving.SetPositionAndRotation(engine::Vec3::Lerp(moving.position(), position, t),
                                      engine::Quat::Lerp(moving.rotation(), rotation, t));
        return false;
    }
    moving.SetPositionAndRotation(position, rotation);
    return true;
}

}  // namespace

void Taker::Strip(engine::GameObject& root) {
    std::vector<engine::GameObject*> active;
    CollectActive(root, active);
    for (engine::GameObject* o : active) {
        std::vector<engine::Component*> logic;
        for (const auto& c : o->components())
            if (!c->destroyed() && c->type().gameLogic && !dynamic_cast<RotationSetter*>(c.get())) logic.push_back(c.get());
        for (engine::Component* c : logic) o->RemoveComponentImmediate(c);
    }
    RemoveAll<engine::RigidBody>(active);
    RemoveAll<engine::Collider>(active);
    for (engine::GameObject* o : active)
        if (o->GetComponent<engine::Camera>()) engine::DestroyImmediate(o);
}

void Taker::Take(engine::Transform* item) {
    if (!item || ghost) return;
    if (_putting) return;
    engine::Transform* handTransform = hand.get();
    if (!handTransform) {
        engine::Log::Error("Taker on '{}' has no hand; nothing is taken", gameObject()->name);
        return;
    }

    engine::GameObject* taken = item->gameObject();
    original = taken;
    tap = taken->GetComponent<ITAP>();
    if (ITAP* t = tap.get()) t->OnTake();

    // The copy is built without running anything on it, so the game logic it is stripped of
    // never starts on a shell that only shows the object.
    engine::CopyMap map;
    engine::GameObject* carried = engine::CopyTree(*taken, handTransform, map);
    carried->transform()->SetPositionAndRotation(item->position(), item->rotation());
    copy = carried->transform();
    taken->SetActive(false);
    Strip(*carried);

    engine::GameObject* preview = engine::Instantiate(*carried, item->position(), item->rotation());
    // Its trigger box should meet what the scene lets previews meet, not what the object met.
    if (const int layer = engine::Physics::NameToLayer("Preview"); layer >= 0) preview->set_layer(layer);
    GhostTAP* made = preview->AddComponent<GhostTAP>();
    made->taker = this;
    ghost = made;

    engine::Engine::Current().EndConstruction(carried);
    StopRoutine(_takeFlight);
    _takeFlight = StartRoutine(MoveToHand());
}

engine::Routine Taker::MoveToHand() {
    for (;;) {
        engine::Transform* moving = copy.get();
        const engine::Transform* target = hand.get();
        if (!moving || !target) co_return;
        if (StepToward(*moving, target->position(), target->rotation(), speed)) co_return;
        co_await engine::WaitSeconds(engine::Time::deltaTime());
    }
}

void Taker::Put() {
    GhostTAP* preview = ghost.get();
    if (!preview || !preview->gameObject()->activeSelf() || !preview->canBePut) return;
    engine::Transform* moving = copy.get();
    if (!moving) return;

    StopRoutine(_takeFlight);
    _takeFlight = {};
    const engine::Vec3 position = preview->transform()->position();
    const engine::Quat rotation = preview->transform()->rotation();
    moving->SetParent(nullptr, true);
    engine::Destroy(preview->gameObject());
    ghost.reset();
    _putting = true;
    StartRoutine(MoveToPut(position, rotation));
}

engine::Routine Taker::MoveToPut(engine::Vec3 position, engine::Quat rotation) {
    for (;;) {
        engine::Transform* moving = copy.get();
        if (!moving) break;
        if (StepToward(*moving, position, rotation, speed)) {
            if (engine::GameObject* o = original.get()) o->transform()->SetPositionAndRotation(moving->position(), moving->rotation());
            engine::Destroy(moving->gameObject());
            if (engine::GameObject* o = original.get()) o->SetActive(true);
            if (ITAP* t = tap.get()) t->OnPut();
            tap.reset();
            break;
        }
        co_await engine::WaitSeconds(engine::Time::deltaTime());
    }
    _putting = false;
}

void Taker::OnDeactivate() {
    // The flights end with the object (not when only this component is switched off), and a
    // later Take must not wait for a put flight that will never finish.
    if (gameObject()->activeInHierarchy()) return;
    _putting = false;
    _takeFlight = {};
}

void Taker::set_colourSafe(bool value) {
    colourSafe = value;
    if (GhostTAP* preview = ghost.get()) preview->Repaint();
}

void Taker::Register(engine::TypeBuilder<Taker>& t) {
    t.Name("Taker")
        .Field("hand", &Taker::hand)
        .Field("speed", &Taker::speed)
        .Field("green", &Taker::green)
        .Field("red", &Taker::red)
        .Field("blue", &Taker::blue)
        .Field("orange", &Taker::orange)
        .Field("colourSafe", &Taker::colourSafe)
        .EntryPoint("set_colourSafe", &Taker::set_colourSafe)
        .Field("ghost", &Taker::ghost)
        .EntryPoint("Take", &Taker::Take)
        .EntryPoint("Put", &Taker::Put);
}

CROSSWIRE_REGISTER(Taker)
