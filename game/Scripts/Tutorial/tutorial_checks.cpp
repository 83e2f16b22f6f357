/*
 * Answers the tutorial's yes-or-no questions about input, the player, the car and the tank, each
 * through the BoolReference it is given. Some checks write an answer on every call, while others
 * leave the earlier value alone when they have nothing to report, so a caller must not assume a
 * fresh result. OnActivate looks up the vehicle and player that many checks depend on and
 * subscribes to drags. StickTested and TravelEnded carry progress from one call to the next and
 * therefore need repeated calls.
 */
#include "game/Scripts/Tutorial/tutorial_checks.h"

#include "game/Scripts/Enemy/tank_enemy.h"
#include "game/Scripts/Player/player.h"
#include "game/Scripts/Ptyr/ptyr.h"
#include "game/Scripts/Teleporter/car.h"
#include "game/Scripts/UI/pointer_drag_hook.h"
#include "game/Scripts/Vehicle/vehicle.h"
#include "game/TAP/ghost_tap.h"
#include "game/TAP/taker.h"
#include "game/UIInputSystem/u_input.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_types.h"
#include "engine/ui/ui_image.h"

using Varnelo::UIInputSystem::UInput;

namespace {

// Below this squared length the stick counts as centred.
constexpr float kStickDeadZoneSqr = 9.9999994e-11f;

// A button without an image component counts as disabled. For "Use" this is the same image that
// Car switches on when the player is seated.
bool ButtonImageEnabled(const char* id) {
    const engine::UIImage* image = UInput::GetButtonComponent<engine::UIImage>(id);
    return image && image->enabled();
}

}  // namespace

// Vehicle and player may both end up null here, and the checks that use them test for that. The
// two subscriptions are undone in OnDeactivate.
void TutorialChecks::OnActivate() {
    vehicle = engine::Ref<Vehicle>(FindCarVehicle());
    const engine::GameObject* p = engine::GameObject::FindWithTag("Player");
    player = engine::Ref<Player>(p ? p->GetComponent<Player>() : nullptr);
    PointerDragHook::onDrag.Add(this, &TutorialChecks::OnDrag);
    PointerDragHook::onEndDrag.Add(this, &TutorialChecks::OnEndDrag);
}

void TutorialChecks::OnDeactivate() {
    PointerDragHook::onDrag.Remove(this, &TutorialChecks::OnDrag);
    PointerDragHook::onEndDrag.Remove(this, &TutorialChecks::OnEndDrag);
}

// The last delta stays in place until another drag event replaces it or the drag ends, so
// DragCheck can be called at any moment between events.
void TutorialChecks::OnDrag(engine::PointerEventData& eventData) { deltaDrag = eventData.delta; }

void TutorialChecks::OnEndDrag(engine::PointerEventData&) { deltaDrag = {}; }

void TutorialChecks::StickTested(BoolReference& result) {
    const float y = UInput::GetAxis("Move").y;
    if (!isForwarded) {
        isForwarded = y > 0.5f;
        return;
    }
    result.value = y < -0.9f;
}

void TutorialChecks::DragCheck(BoolReference& result) { result.value = deltaDrag.magnitude() != 0; }

void TutorialChecks::TakeButtonEnabled(BoolReference& result) { result.value = ButtonImageEnabled("Take"); }
void TutorialChecks::TakeButtonPressed(BoolReference& result) { result.value = UInput::GetButton("Take"); }
void TutorialChecks::FireButtonPressed(BoolReference& result) { result.value = UInput::GetButton("Fire"); }
void TutorialChecks::UseButtonEnabled(BoolReference& result) { result.value = ButtonImageEnabled("Use"); }
void TutorialChecks::UseButtonPressed(BoolReference& result) { result.value = UInput::GetButton("Use"); }
void TutorialChecks::ExitButtonPressed(BoolReference& result) { result.value = UInput::GetButton("Exit"); }

void TutorialChecks::JoystickInputNotZero(BoolReference& result) {
    // The limit is already squared, so it is compared with the squared length; it corresponds to a
    // stick length of about 0.00001.
    result.value = !(UInput::GetAxis("Move").sqrMagnitude() < kStickDeadZoneSqr);
}

// Gives two answers: hit tells whether anything is within distanceToUse ahead, the return value
// whether that object itself carries a T. Callers write their result only on a hit, so looking
// into empty space keeps the previous answer.
template <typename T>
bool TutorialChecks::ForwardHas(bool& hit) {
    hit = false;
    Player* p = player.get();
    if (!p) return false;
    const engine::Transform* target = p->TransformOnForward(p->distanceToUse);
    if (!target) return false;
    hit = true;
    return target->gameObject()->GetComponent<T>() != nullptr;
}

// Takes the Vehicle from the same object as the Car, not from the car's vehicle field.
Vehicle* TutorialChecks::FindCarVehicle() {
    const Car* car = engine::FindObjectOfType<Car>();
    return car ? car->gameObject()->GetComponent<Vehicle>() : nullptr;
}

void TutorialChecks::PturIsForward(BoolReference& result) {
    bool hit = false;
    const bool has = ForwardHas<Ptyr>(hit);
    if (hit) result.value = has;
}

void TutorialChecks::TankIsDead(BoolReference& result) { result.value = _tankIsDead; }

void TutorialChecks::CarIsForward(BoolReference& result) {
    bool hit = false;
    const bool has = ForwardHas<Car>(hit);
    if (hit) result.value = has;
}

// Only ever writes true, so leaving the car does not clear the result. Car sets the player's car
// at the start of boarding, hence this holds before the player is fully inside.
void TutorialChecks::PlayerInCar(BoolReference& result) {
    if (const Player* p = player.get(); p && p->car) result.value = true;
}

void TutorialChecks::TankInSight(BoolReference& result) {
    for (const Ptyr* launcher : engine::FindObjectsOfType<Ptyr>()) {
        // The first launcher in focus decides and ends the search; if none is in focus, the result
        // keeps its value.
        if (!launcher->focus()) continue;
        const engine::GameObject* seen = launcher->InSight();
        // Searched upwards, because the object seen may be a part of the tank below the one with
        // TankEnemy.
        const TankEnemy* tank = seen ? seen->GetComponentInParent<TankEnemy>() : nullptr;
        result.value = tank && !tank->dead();
        return;
    }
}

// Driving arms isTravel, and braking afterwards reports the end once and disarms it. Braking
// before any drive is ignored, and false is never written, so clearing the result is up to the
// caller.
void TutorialChecks::TravelEnded(BoolReference& result) {
    const Vehicle* v = vehicle.get();
    if (!v) return;
    if (v->isGo) {
        isTravel = true;
    } else if (v->isBreake && isTravel) {
        result.value = true;
        isTravel = false;
    }
}

// Any missing link from player to taker to ghost gives false rather than leaving the old value.
void TutorialChecks::CanBePlace(BoolReference& result) {
    Player* p = player.get();
    Taker* taker = p ? p->taker() : nullptr;
    const GhostTAP* ghost = taker ? taker->ghost.get() : nullptr;
    result.value = ghost && ghost->canBePut;
}

void TutorialChecks::PutAreaIsForward(BoolReference& result) {
    Player* p = player.get();
    if (!p) return;
    const engine::Transform* target = p->TransformOnForward(p->distanceToPut);
    // Unlike the ForwardHas checks, seeing nothing writes false here; only a missing player leaves
    // the result as it was.
    result.value = target && target->gameObject()->tag == "PutArea";
}

void TutorialChecks::PlayerCanMove(BoolReference& result) {
    const Player* p = player.get();
    result.value = p && p->canMove();
}

namespace {

// Every check by the name the scene and the tutorial table use: one list for the registration
// and the table's look-up.
struct NamedCheck {
    std::string_view name;
    TutorialChecks::Check check;
};
// A new check needs a row here to be both registered and found by Named.
constexpr NamedCheck kChecks[] = {
    {"StickTested", &TutorialChecks::StickTested},
    {"DragCheck", &TutorialChecks::DragCheck},
    {"TakeButtonEnabled", &TutorialChecks::TakeButtonEnabled},
    {"TakeButtonPressed", &TutorialChecks::TakeButtonPressed},
    {"FireButtonPressed", &TutorialChecks::FireButtonPressed},
    {"UseButtonEnabled", &TutorialChecks::UseButtonEnabled},
    {"UseButtonPressed", &TutorialChecks::UseButtonPressed},
    {"ExitButtonPressed", &TutorialChecks::ExitButtonPressed},
    {"JoystickInputNotZero", &TutorialChecks::JoystickInputNotZero},
    {"PturIsForward", &TutorialChecks::PturIsForward},
    {"TankIsDead", &TutorialChecks::TankIsDead},
    {"CarIsForward", &TutorialChecks::CarIsForward},
    {"PlayerInCar", &TutorialChecks::PlayerInCar},
    {"TankInSight", &TutorialChecks::TankInSight},
    {"TravelEnded", &TutorialChecks::TravelEnded},
    {"CanBePlace", &TutorialChecks::CanBePlace},
    {"PutAreaIsForward", &TutorialChecks::PutAreaIsForward},
    {"PlayerCanMove", &TutorialChecks::PlayerCanMove},
};

}  // namespace

// The match is exact, including case, and an unknown name gives null, which the caller must test
// before calling through it.
TutorialChecks::Check TutorialChecks::Named(std::string_view name) {
    for (const NamedCheck& each : kChecks)
        if (each.name == name) return each.check;
    return nullptr;
}

void TutorialChecks::Register(engine::TypeBuilder<TutorialChecks>& t) {
    // set_tankIsDead is registered separately and is not in the table, so Named does not find it.
    t.Name("TutorialChecks").EntryPoint("set_tankIsDead", &TutorialChecks::set_tankIsDead);
    for (const NamedCheck& each : kChecks) t.EntryPoint(std::string(each.name), each.check);
}

CROSSWIRE_REGISTER(TutorialChecks)
