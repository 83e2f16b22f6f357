#include "game/Scripts/Teleporter/car.h"

#include "game/Scripts/UI/eyes_axis.h"
#include "game/UIInputSystem/u_input.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"
#include "engine/math/vec2.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/ui_image.h"

#include <vector>

using Varnelo::UIInputSystem::UInput;

namespace {

// How fast the seated player is drawn to the seat and turned, shares of the rest per second.
constexpr float kSeatPull = 6;
// The view's pitch while the phone is up, degrees downward.
constexpr float kPhoneAngle = 30;
// Hearing distances of the car's sounds.
constexpr float kNear = 1;
constexpr float kFar = 10;

}  // namespace

// Contacts between the player and the car are turned off before the animation starts, because
// OnFrame then draws the player's body into the car. The view begins to tip down to the phone
// angle at the same time.
void Car::OnUse(Player* player) {
    if (!player) return;
    player->Board(transform());
    player->car = this;
    IgnoreCollision(player->GetComponent<engine::Collider>());
    _controller = player;
    _focusAngle = kPhoneAngle;
    Play("GoToCar");
}

// From here on OnFrame takes a release of "Use" as the wish to get out; before _entered is set,
// such a release does nothing.
void Car::OnEnter() {
    ShowDragArea(false);
    _entered = true;
    ShowUse(true);
    onPlayerInside.Invoke(_controller.get());
}

void Car::OnFrame() {
    Player* p = _controller.get();
    if (!p) return;
    // The car steers body and view only while the player may not rotate freely.
    if (!p->canRotate) {
        const float dt = engine::Time::deltaTime();
        engine::Transform* body = p->transform();
        engine::Transform* seat = playerPosition.get();
        // Each frame covers a share of the remaining turn: a 0.02 s frame gives 0.02 * 6 = 0.12 of
        // it.
        if (seat && seat->childCount() > 0)
            body->set_rotation(engine::Quat::Lerp(body->rotation(), seat->GetChild(0)->rotation(), dt * kSeatPull));
        // Without kSeatPull the view moves six times slower than the body: at 0.02 s a pitch of 0
        // heading for 30 reaches 0.6 after one frame.
        if (CameraController* view = p->cameraController())
            view->set_rotation(engine::Vec2::Lerp(view->rotation(), {_focusAngle, 0}, dt));
        if (seat) body->set_position(engine::Vec3::Lerp(body->position(), seat->position(), dt * kSeatPull));
    }
    // Clearing _isTravel first makes SmartClosed take the way out instead of starting a trip.
    if (_entered && UInput::GetButtonUp("Use")) {
        _isTravel = false;
        Play("CloseSmart");
        ShowUse(false);
    }
}

// Only prepares the trip: the car stays where it is until the phone is closed and the eyes are
// shut. The old location is switched off before travelPoint is overwritten, since that field is
// the one record of where the car was. The new location is switched on later, in BlinkOnClose.
void Car::GoTravel(TravelPoint* destination) {
    _isTravel = true;
    if (Vehicle* v = vehicle.get()) v->Go();
    if (TravelPoint* from = travelPoint.get())
        if (engine::GameObject* place = from->location.get()) place->SetActive(false);
    travelPoint = destination;
    ShowUse(false);
    if (AI* driver = ai.get()) driver->set_isStopped(true);
    Play("CloseSmart");
    // A second tap on the map must not leave the first motor sound looping for ever.
    DestroyMotorSound();
    // The source loops, so it would play on without end; _jobSource is kept so that
    // DestroyMotorSound can find it.
    engine::AudioSource* source = Audio::Play(jobCar, Audio::ClipType::Effect, transform(), kNear, kFar);
    if (source) source->loop = true;
    _jobSource = source;
}

// Levels the view again, then branches on _isTravel: out of the car, or on to the blink that hides
// the jump.
void Car::SmartClosed() {
    _focusAngle = 0;
    if (!_isTravel) {
        Play("OutOfCar");
        return;
    }
    // One subscription per trip, however often the phone was closed on the way.
    EyesAxis::onClose.Remove(this, &Car::BlinkOnClose);
    // Subscribed before the blink is played, so its closing moment cannot be missed.
    EyesAxis::onClose.Add(this, &Car::BlinkOnClose);
    if (auto* eyes = UInput::GetAxisComponent<engine::Animator>("Eyes")) eyes->Play("Blink");
}

// Moves the car to the first child of the destination's path while the view is covered. It
// unsubscribes first because onClose is shared by the whole game, and a later blink for another
// reason would otherwise move the car again.
void Car::BlinkOnClose() {
    EyesAxis::onClose.Remove(this, &Car::BlinkOnClose);
    TravelPoint* destination = travelPoint.get();
    engine::Transform* path = destination ? destination->path.get() : nullptr;
    if (!path || path->childCount() == 0) {
        // Nowhere to put the car: end the trip here rather than leave the player waiting in it.
        engine::Log::Error("Car '" + gameObject()->name + "': travel point '" +
                           (destination ? destination->gameObject()->name : std::string("none")) +
                           "' has no path points to arrive at");
        StopTravel();
        return;
    }
    // The place is switched on before the car is set down in it.
    if (engine::GameObject* place = destination->location.get()) place->SetActive(true);
    const engine::Transform* start = path->GetChild(0);
    AI* driver = ai.get();
    // The driver is held during the jump and let go further down, once the car stands at its new
    // pose.
    if (driver) driver->set_isStopped(true);
    transform()->set_position(start->position());
    transform()->set_rotation(start->rotation());
    if (engine::RigidBody* body = GetComponent<engine::RigidBody>()) {
        // The jump carries no speed from where the car was.
        body->set_velocity({0, 0, 0});
        body->set_angularVelocity({0, 0, 0});
    }
    if (driver) {
        driver->set_isStopped(false);
        driver->target = path;
        driver->CleanPath();
    }
    if (Vehicle* v = vehicle.get()) v->Go();
}

void Car::StopTravel() {
    // A car standing at the end of its last path hears that end again and again; only a trip
    // under way ends, or each later boarding would throw the player straight back out.
    if (!_isTravel) return;
    _focusAngle = 0;
    _isTravel = false;
    Play("OutOfCar");
    if (AI* driver = ai.get()) driver->set_isStopped(true);
    DestroyMotorSound();
}

// Copes with a missing player: the release steps are skipped and the listeners receive null.
void Car::OnExit() {
    _entered = false;
    ShowDragArea(true);
    Player* p = _controller.get();
    if (p) {
        IgnoreCollision(p->GetComponent<engine::Collider>());
        // Upright relative to the car before it lets go, so the player stands level.
        p->transform()->set_localRotation(engine::Quat::identity());
        p->Alight();
        p->car = nullptr;
    }
    // Listeners run after the player has left the car but before _controller is cleared; clearing
    // it ends the pull in OnFrame.
    onPlayerExit.Invoke(p);
    _controller = nullptr;
}

void Car::OnOpenDoor() { PlayDoor(openDoorClip); }

void Car::OnCloseDoor() { PlayDoor(closeDoorClip); }

void Car::PlayDoor(const Audio::Clip& clip) {
    Audio::PlayItOnce(clip, Audio::ClipType::Effect, transform(), kNear, kFar);
}

// Destroys the object carrying the source, not just the component. Calling it with no sound
// playing does nothing.
void Car::DestroyMotorSound() {
    if (engine::AudioSource* source = _jobSource.get()) engine::Destroy(source->gameObject());
    _jobSource = nullptr;
}

// The player's collider may itself be among the car's children while seated, so it is never paired
// with itself.
void Car::IgnoreCollision(engine::Collider* collider) {
    if (!collider) return;
    const std::vector<engine::Collider*> own = gameObject()->GetComponentsInChildren<engine::Collider>();
    for (engine::Collider* c : own)
        if (c != collider) engine::Physics::IgnoreCollision(collider, c);
}

void Car::Play(std::string_view state) {
    if (engine::Animator* a = animator.get()) a->Play(state);
}

// Switches just the button's image; whether a release counts is decided by _entered.
void Car::ShowUse(bool shown) {
    if (auto* image = UInput::GetButtonComponent<engine::UIImage>("Use")) image->set_enabled(shown);
}

void Car::ShowDragArea(bool shown) {
    if (auto* image = UInput::GetAxisComponent<engine::UIImage>("DragArea")) image->set_enabled(shown);
}

void Car::Register(engine::TypeBuilder<Car>& t) {
    t.Name("Car")
        .Field("animator", &Car::animator)
        .Field("vehicle", &Car::vehicle)
        .Field("ai", &Car::ai)
        .Field("playerPosition", &Car::playerPosition)
        .Field("onPlayerInside", &Car::onPlayerInside)
        .Field("onPlayerExit", &Car::onPlayerExit)
        .Field("openDoorClip", &Car::openDoorClip)
        .Field("closeDoorClip", &Car::closeDoorClip)
        .Field("jobCar", &Car::jobCar)
        .Field("travelPoint", &Car::travelPoint)
        .EntryPoint("OnUse", &Car::OnUse)
        .EntryPoint("OnEnter", &Car::OnEnter)
        .EntryPoint("GoTravel", &Car::GoTravel)
        .EntryPoint("SmartClosed", &Car::SmartClosed)
        .EntryPoint("StopTravel", &Car::StopTravel)
        .EntryPoint("OnExit", &Car::OnExit)
        .EntryPoint("OnOpenDoor", &Car::OnOpenDoor)
        .EntryPoint("OnCloseDoor", &Car::OnCloseDoor);
}

CROSSWIRE_REGISTER(Car)
