#include "app/autopilot.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_simulator.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "game/Scripts/Enemy/enemy.h"
#include "game/Scripts/Enemy/tank_enemy.h"
#include "game/Scripts/Ptyr/ptyr.h"
#include "game/Scripts/Ptyr/rocket.h"
#include "game/Scripts/Settings/settings.h"
#include "game/Scripts/fpv.h"
#include "game/Scripts/Teleporter/car.h"
#include "game/Scripts/Teleporter/smart_phone.h"
#include "game/Scripts/Teleporter/travel_point.h"
#include "game/Scripts/Tutorial/tutorial_table.h"
#include "game/Scripts/UI/pointer_panel.h"
#include "game/TAP/ghost_tap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <stdexcept>

namespace app {
namespace {

using engine::GameObject;
using engine::InputSimulator;
using engine::Vec2;
using engine::Vec3;

// Finger ids: one per hand a person would use.
constexpr int64_t kStickFinger = 11;
constexpr int64_t kLookFinger = 12;
constexpr int64_t kButtonFinger = 13;

// The engine starts a drag only after the finger has travelled this far.
constexpr float kDragStart = 12.0f;
// How far one frame's drag may go; a finger does not teleport.
constexpr float kMaxDragStep = 60.0f;
// Aimed well enough to launch: a degree is 6 m at 350 m, the rocket steers the rest.
constexpr float kAimedDegrees = 0.35f;
// Walk until the launcher is this close (the use reach is 4 from the eyes).
constexpr float kUseDistance = 2.6f;
// A drone nearer than this is shot down before any enemy; nearer than the second there is no
// shooting it without being inside the blast.
constexpr float kDroneReach = 150.0f;
constexpr float kDroneTooClose = 15.0f;
// Seconds of aiming at one drone without a launch before it counts as out of reach.
constexpr float kDroneAimSeconds = 8.0f;
// Seconds the view takes to settle after the kick of a launch.
constexpr float kRecoilSettle = 0.3f;
// A rocket this much farther out than the drone it was fired at has gone past it.
constexpr float kRocketPast = 3.0f;
// A launcher's field of fire: a little inside its head's yaw bound of 60 degrees, and the range
// the rocket is flown over.
constexpr float kReachDegrees = 55.0f;
constexpr float kReachRange = 600.0f;
// A launcher this close to where a trip ends belongs to that place.
constexpr float kPlaceReach = 40.0f;
// The trip's button on the phone.
const char* const kMapButton = "map button";

// How far one pixel of drag turns the view, in degrees, as the settings ship: on foot the yaw
// by the sensitivity and the pitch by its square, which the view's prefab evens at the first
// run's sensitivity; in the scope both alike.
constexpr float kFootYawGain = 0.25f;
constexpr float kFootPitchGain = 0.25f;
constexpr float kScopeGain = 0.1f;

// The tutorial, in seconds since its hint showed unless said otherwise.
// The stick is held forward this long (one ask sees it), then pulled back.
constexpr float kStickForwardSeconds = 0.6f;
// A person reads a hint before acting on it.
constexpr float kReadSeconds = 0.3f;
// The seat hands the controls over after its animation.
constexpr float kSeatSeconds = 1.3f;
// Frames with the crosshair on the aim point before a launch.
constexpr int kSteadyFrames = 6;
// After a miss: the reload's tap, then a new launch once aimed this long.
constexpr float kReloadTapSeconds = 0.5f;
constexpr float kRelaunchSeconds = 3.0f;
// Setting the launcher down: aimed at the floor this close (degrees), "Take" tapped for the
// preview after this long, and tried again from this time on.
constexpr float kPlaceAimedDegrees = 2.0f;
constexpr float kPreviewTapSeconds = 1.0f;
constexpr float kPreviewRetryFrom = 0.5f;
// "Use" for the set-down (and for the car) tapped inside this window.
constexpr float kPutTapFrom = 0.5f;
constexpr float kPutTapUntil = 1.0f;
// At the car, "Use" is tapped once shown and the hint up this long.
constexpr float kCarUseSeconds = 0.5f;
// The phone's map button tapped inside this window; with no phone yet, looked for again.
constexpr float kPhoneTapFrom = 2.0f;
constexpr float kPhoneTapUntil = 2.5f;
constexpr float kPhoneRetry = 6.0f;
constexpr float kPhoneRetryFrom = 1.5f;

// A control on screen by its name: the map's HUD first (its controls are its children), then
// anywhere (the menu's buttons), so a scene object that happens to share a control's name is
// never mistaken for it.
GameObject* ControlObject(const char* name) {
    if (const GameObject* hud = GameObject::Find("HUD"))
        if (const engine::Transform* t = hud->transform()->Find(name)) return t->gameObject();
    return GameObject::Find(name);
}

const engine::RectTransform* Control(const char* name) {
    GameObject* o = ControlObject(name);
    return o ? o->GetComponent<engine::RectTransform>() : nullptr;
}

float Horizontal(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Moves a controller stick, held at `held`, to the deflection (up positive, as the game's), only
// when it changes: a thumb resting on a stick sends nothing.
void MoveStick(Vec2& held, engine::PadAxis x, engine::PadAxis y, Vec2 deflection) {
    if (deflection == held) return;
    held = deflection;
    InputSimulator::PadAxis(x, deflection.x);
    // SDL's y points down (and a stick at rest sends +0, not -0).
    InputSimulator::PadAxis(y, 0.0f - deflection.y);
}

}  // namespace

Autopilot::Input Autopilot::ParseInput(const std::string& text) {
    if (text.empty() || text == "touch") return Input::Touch;
    if (text == "controller") return Input::Controller;
    throw std::invalid_argument("--autopilot-input: expected touch or controller, got '" + text + "'");
}

Autopilot::Mode Autopilot::ParseMode(const std::string& text) {
    if (text.empty() || text == "play") return Mode::Play;
    if (text == "miss") return Mode::Miss;
    if (text == "idle") return Mode::Idle;
    if (text == "scope") return Mode::Scope;
    if (text == "car") return Mode::Car;
    if (text == "range") return Mode::Range;
    throw std::invalid_argument("--autopilot takes play, miss, idle, scope, car or range, not '" + text + "'");
}

const char* Autopilot::phase() const {
    switch (_phase) {
        case Phase::Menu: return "menu";
        case Phase::Tutorial: return "tutorial";
        case Phase::Approach: return "approach";
        case Phase::Seating: return "seating";
        case Phase::ScopeIn: return "scope-in";
        case Phase::Aim: return "aim";
        case Phase::Flying: return "flying";
        case Phase::Reload: return "reload";
        case Phase::Waiting: return "waiting";
        case Phase::LeaveScope: return "leave-scope";
        case Phase::LeaveSeat: return "leave-seat";
        case Phase::ToCar: return "to-car";
        case Phase::Boarding: return "boarding";
        case Phase::Riding: return "riding";
        case Phase::Done: return "done";
    }
    return "?";
}

void Autopilot::Enter(Phase p) {
    _phase = p;
    if (std::getenv("CROSSWIRE_AUTOPILOT_TRACE")) std::printf("autopilot: %s at %.2f s\n", phase(), engine::Time::time());
    _phaseTime = 0;
    _steady = 0;
}

void Autopilot::BeforeFrame(float dt) {
    _dt = dt;
    _turned = false;
    Act();
    // A device set down stops turning: a reading holds until the next one says otherwise.
    if (_turning && !_turned) {
        InputSimulator::SensorUpdate({engine::SensorSource::Device, {}});
        _turning = false;
    }
}

void Autopilot::Act() {
    _phaseTime += _dt;
    if (!_returnFireSeen) _returnFireSeen = RocketInFlight(true);
    // A tapped button is let go one frame later, so its press and release fall in different
    // frames as they do under a finger.
    if (_pressed) {
        if (_input == Input::Controller) PadRelease();
        else InputSimulator::PointerUp(kButtonFinger, _pressedAt);
        _pressed = nullptr;
        return;
    }
    if (_phase == Phase::Menu) {
        Menu();
        return;
    }
    if (_mode == Mode::Idle) return;
    GameObject* player = GameObject::FindWithTag("Player");
    if (!player || !player->activeInHierarchy()) return;
    switch (_phase) {
        case Phase::Menu: break;
        case Phase::Tutorial: Tutorial(); break;
        case Phase::Approach: Approach(); break;
        case Phase::Seating: Seating(); break;
        case Phase::ScopeIn: ScopeIn(); break;
        case Phase::Aim:
            if (_mode == Mode::Scope) {
                // In the scope: from here on the aim is the player's (the tests' gyroscope),
                // who is told so, since nothing on the screen says when the hand-over happened.
                std::printf("autopilot: in the scope, the aim is yours\n");
                std::fflush(stdout);
                Enter(Phase::Done);
                break;
            }
            AimAndFire();
            break;
        case Phase::Flying: Flying(); break;
        case Phase::Reload: Reload(); break;
        case Phase::Waiting:
            if (_mode == Mode::Miss) {
                // Keep the crosshair where it was, so the rocket flies on past the tank.
                LiftLook();
            }
            break;
        case Phase::LeaveScope: LeaveScope(); break;
        case Phase::LeaveSeat: LeaveSeat(); break;
        case Phase::ToCar: ToCar(); break;
        case Phase::Boarding: Boarding(); break;
        case Phase::Riding: Riding(); break;
        case Phase::Done: break;
    }
}

// ---------------------------------------------------------------------------------------------
// The menu: "Play", then wait behind the loading screen until the map has its player.

void Autopilot::Menu() {
    const GameObject* player = GameObject::FindWithTag("Player");
    if (player && player->activeInHierarchy()) {
        const bool tutorial = Plays() && !ShownHint().empty();
        if (tutorial) ReadTutorialRows();
        Enter(_mode == Mode::Car ? Phase::ToCar : tutorial ? Phase::Tutorial : Phase::Approach);
        return;
    }
    if (_phaseTime > 0.5f && Tap(_mode == Mode::Range ? "Range" : "Play")) _phaseTime = -5.0f;  // give the load time before pressing again
}

// ---------------------------------------------------------------------------------------------
// The first-run tutorial: each hint names what to do, and only the control it asks for works.

std::string Autopilot::ShownHint() {
    const GameObject* tutorial = GameObject::Find("Tutorial");
    if (!tutorial || !tutorial->activeInHierarchy()) return {};
    const engine::Transform* panel = tutorial->transform()->Find("Hint");
    // A panel up over the hint (the car's phone, which carries its own title) hides its words,
    // not the step it names.
    if (!panel || !(panel->gameObject()->activeInHierarchy() || PointerPanel::anyUp())) return {};
    for (int i = 0; i < panel->childCount(); ++i) {
        const GameObject* line = panel->GetChild(i)->gameObject();
        if (line->activeSelf()) return line->name;
    }
    return {};
}

// What the autopilot does for each hint of the tutorial's table, by the hint's id. A row whose
// hint is missing here stops the run at the tutorial's start, so a new step is never walked past
// unnoticed.
const Autopilot::TutorialAction Autopilot::kTutorialActions[] = {
    {"TutorialStick", &Autopilot::TutorialStick},
    {"TutorialDrag", &Autopilot::TutorialDrag},
    {"TutorialWalk", &Autopilot::TutorialWalkUp},
    {"TutorialLookDown", &Autopilot::TutorialWalkUp},
    {"TutorialUse", &Autopilot::TutorialUse},
    {"TutorialScope", &Autopilot::TutorialScope},
    {"TutorialAim", &Autopilot::TutorialShoot},
    {"TutorialFire", &Autopilot::TutorialShoot},
    {"TutorialSteer", &Autopilot::TutorialShoot},
    {"TutorialReload", &Autopilot::TutorialReload},
    {"TutorialExit", &Autopilot::TutorialExit},
    {"TutorialLeave", &Autopilot::TutorialLeave},
    {"TutorialTake", &Autopilot::TutorialTake},
    {"TutorialPlace", &Autopilot::TutorialPlace},
    {"TutorialPut", &Autopilot::TutorialPut},
    {"TutorialCar", &Autopilot::TutorialCar},
    {"TutorialTravel", &Autopilot::TutorialTravel},
    // The drones' warning and the last words pass by themselves while the player stands by.
    {"TutorialDrone", &Autopilot::TutorialWait},
    {"TutorialDone", &Autopilot::TutorialWait},
};

void Autopilot::ReadTutorialRows() {
    _tutorialRows.clear();
    const GameObject* tutorial = GameObject::Find("Tutorial");
    const TutorialTable* table = tutorial ? tutorial->GetComponent<TutorialTable>() : nullptr;
    if (!table) return;
    for (const TutorialTable::Row& row : table->rows) {
        if (row.hint.empty()) continue;
        const TutorialAction* action = nullptr;
        for (const TutorialAction& each : kTutorialActions)
            if (row.hint == each.hint) action = &each;
        if (!action) throw std::runtime_error("the autopilot has nothing to do for the tutorial's hint '" + row.hint + "'");
        _tutorialRows.push_back(action);
    }
}

void Autopilot::Tutorial() {
    const std::string hint = ShownHint();
    if (hint.empty()) {
        // Over: the rest of the map is played as on any later run, from wherever the trip ended.
        LiftStick();
        LiftLook();
        _target = {};
        Enter(Phase::Approach);
        return;
    }
    if (hint != _hint) {
        if (std::getenv("CROSSWIRE_AUTOPILOT_TRACE")) std::printf("autopilot: hint %s at %.2f s\n", hint.c_str(), engine::Time::time());
        _hint = hint;
        _hintTime = 0;
        _steady = 0;
        LiftStick();
        LiftLook();
        return;
    }
    _hintTime += _dt;
    for (const TutorialAction* row : _tutorialRows)
        if (hint == row->hint) {
            (this->*row->act)();
            return;
        }
}

void Autopilot::TutorialStick() {
    // Forward long enough to be seen at one ask, then back until the step moves on.
    Stick({0, _hintTime < kStickForwardSeconds ? 1.0f : -1.0f});
}

void Autopilot::TutorialDrag() { Look({6, 0}, kFootYawGain, kFootPitchGain); }

void Autopilot::TutorialWalkUp() {
    // Walking up turns the view onto the launcher, down to it when it is at the feet.
    if (GameObject* launcher = Launcher()) WalkTo(launcher->transform()->position() + Vec3(0, 0.6f, 0));
}

void Autopilot::TutorialUse() {
    if (_hintTime > kReadSeconds) Tap("Use");
}

void Autopilot::TutorialScope() {
    // The seat hands the controls over after a second.
    if (_hintTime > kSeatSeconds) Tap("Fire");
}

void Autopilot::TutorialReload() {
    if (_hintTime > kReadSeconds && !RocketInFlight(false)) Tap("Fire");
}

void Autopilot::TutorialExit() {
    if (_hintTime > kReadSeconds) Tap("Exit");
}

void Autopilot::TutorialLeave() {
    if (_hintTime > kReadSeconds) Stick({0, -1});
}

void Autopilot::TutorialTake() {
    if (_hintTime > kReadSeconds) Tap("Take");
}

void Autopilot::TutorialPut() {
    if (const engine::Camera* camera = engine::Camera::main()) Look(AimError(*camera->transform(), _putPoint), kFootYawGain, kFootPitchGain);
    if (_hintTime > kPutTapFrom && _hintTime < kPutTapUntil) Tap("Use");
}

void Autopilot::TutorialCar() {
    const std::vector<Car*> cars = engine::FindObjectsOfType<Car>();
    // "Use" shows once the car is in reach and in front; it works once the step asks for it.
    if (!cars.empty()) WalkTo(cars.front()->transform()->position() + Vec3(0, 0.9f, 0));
    if (Shown("Use") && _hintTime > kCarUseSeconds) {
        LiftStick();
        Tap("Use");
    }
}

void Autopilot::TutorialTravel() {
    Vec2 at;
    if (_hintTime > kPhoneTapFrom && _hintTime < kPhoneTapUntil && MapButtonToFight(at)) TapAt(at);
    // A tap that found no phone yet: look again.
    if (_hintTime > kPhoneRetry) _hintTime = kPhoneRetryFrom;
}

void Autopilot::TutorialWait() {}

void Autopilot::TutorialShoot() {
    const std::string& hint = _hint;
    const engine::Camera* scope = engine::Camera::main();
    GameObject* target = PickTarget();
    if (!scope || !InScope()) return;
    if (!target) {
        LiftLook();
        return;
    }
    const Aim error = AimError(*scope->transform(), AimPoint(*target));
    Look(error, kScopeGain, kScopeGain);
    if (hint == "TutorialAim") return;
    const bool flying = RocketInFlight(false);
    _steady = !flying && std::fabs(error.yaw) < kAimedDegrees && std::fabs(error.pitch) < kAimedDegrees ? _steady + 1 : 0;
    if (hint == "TutorialFire") {
        if (_steady >= kSteadyFrames && Tap("Fire")) _fired = true;
        return;
    }
    // A miss: reload, and once the tube is back aim and launch again.
    if (flying) {
        _hintTime = 0;
        return;
    }
    if (_fired && _hintTime > kReloadTapSeconds && Tap("Fire")) {
        _fired = false;
        _hintTime = 0;
    } else if (!_fired && _hintTime > kRelaunchSeconds && _steady >= kSteadyFrames && Tap("Fire")) {
        _fired = true;
        _hintTime = 0;
    }
}

void Autopilot::TutorialPlace() {
    const engine::Camera* camera = engine::Camera::main();
    const GameObject* player = GameObject::FindWithTag("Player");
    if (!camera || !player) return;
    if (_hintTime <= _dt) {
        // A launcher is set down facing the carrier's left: look east to have it face the enemy
        // in the north, at the floor of the sandbag ring a few steps ahead.
        const Vec3 at = player->transform()->position();
        _putPoint = Vec3(at.x + 2.5f, 0.05f, at.z);
    }
    const Aim error = AimError(*camera->transform(), _putPoint);
    Look(error, kFootYawGain, kFootPitchGain);
    const bool aimed = std::fabs(error.yaw) < kPlaceAimedDegrees && std::fabs(error.pitch) < kPlaceAimedDegrees;
    // The preview shows on screen once "Take" is tapped again; tap when none shows.
    bool preview = false;
    for (const GhostTAP* g : engine::FindObjectsOfType<GhostTAP>()) preview = preview || g->isActiveAndEnabled();
    if (aimed && !preview && _hintTime > kPreviewTapSeconds && Tap("Take")) _hintTime = kPreviewRetryFrom;
}

// ---------------------------------------------------------------------------------------------
// On foot

void Autopilot::Approach() {
    GameObject* launcher = Launcher();
    if (!launcher) return;
    if (WalkToAndUse(launcher->transform()->position() + Vec3(0, 0.6f, 0))) Enter(Phase::Seating);
}

void Autopilot::WalkTo(Vec3 target) { WalkWithin(target, kUseDistance); }

bool Autopilot::WalkWithin(Vec3 target, float reach) {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return false;
    const float away = Horizontal(target - camera->transform()->position());
    const Aim error = AimError(*camera->transform(), target);
    // Looking around on foot: yaw turns by the sensitivity per pixel, pitch by its square.
    Look(error, 0.25f, 0.0625f);
    if (std::fabs(error.yaw) < 8.0f && away > kUseDistance) Stick({0, 1});
    else LiftStick();
    return away <= reach && std::fabs(error.yaw) < 2.0f && std::fabs(error.pitch) < 4.0f;
}

bool Autopilot::WalkToAndUse(Vec3 target) {
    // "Use" reaches a little beyond where the walk stops.
    if (!WalkWithin(target, kUseDistance + 0.5f) || !Tap("Use")) return false;
    LiftStick();
    LiftLook();
    return true;
}

// ---------------------------------------------------------------------------------------------
// At the launcher

void Autopilot::Seating() {
    // The entering animation hands the controls over after a second.
    if (_phaseTime > 1.3f && Tap("Fire")) Enter(Phase::ScopeIn);
}

void Autopilot::ScopeIn() {
    if (InScope() && _phaseTime > 0.8f) Enter(Phase::Aim);
    else if (_phaseTime > 4.0f) Enter(Phase::Seating);  // the press was lost: try again
}

void Autopilot::AimAndFire() {
    GameObject* drone = Plays() ? ThreateningDrone(_unreachableDrone.get()) : nullptr;
    if (drone && drone != _drone.get()) {
        if (std::getenv("CROSSWIRE_AUTOPILOT_TRACE")) std::printf("autopilot: drone at %.2f s\n", engine::Time::time());
        _droneTime = 0;
    }
    // A drone hanging where the crosshair cannot go (above the head's pitch, beside its yaw) is
    // let be: the enemies in reach come first.
    _droneTime = drone ? _droneTime + _dt : 0;
    if (drone && _droneTime > kDroneAimSeconds) {
        _unreachableDrone = engine::Ref<GameObject>(drone);
        drone = nullptr;
    }
    _drone = engine::Ref<GameObject>(drone);
    GameObject* target = drone ? drone : PickTarget();
    const engine::Camera* scope = engine::Camera::main();
    if (!target) {
        LiftLook();
        // Nothing left in this launcher's field of fire: take the car to where the rest are, or,
        // when no launcher has any in its field, wait here for a patrol to come round.
        if (!Plays() || !EnemiesLeft()) Enter(Phase::Done);
        else if (PlaceToFight()) Enter(Phase::LeaveScope);
        return;
    }
    if (!scope) return;
    Vec3 point = drone ? drone->transform()->position() : AimPoint(*target);
    if (_mode == Mode::Miss) {
        // Beside the tank, inside the reach of its watch but well outside the blast.
        const Vec3 line = point - scope->transform()->position();
        const Vec3 side = Vec3(line.z, 0, -line.x).normalized();
        point = point + side * 14.0f;
    }
    const Aim error = AimError(*scope->transform(), point);
    Look(error, 0.1f, 0.1f);
    _steady = std::fabs(error.yaw) < kAimedDegrees && std::fabs(error.pitch) < kAimedDegrees ? _steady + 1 : 0;
    if (_steady >= 6 && Tap("Fire")) {
        _fired = true;
        Enter(Phase::Flying);
    }
}

void Autopilot::Flying() {
    const engine::Camera* scope = engine::Camera::main();
    GameObject* current = _target.get();
    if (_mode == Mode::Miss) {
        LiftLook();
        if (_phaseTime > 0.5f) Enter(Phase::Waiting);
        return;
    }
    const GameObject* launcher = Launcher();
    if (GameObject* drone = ThreateningDrone(_unreachableDrone.get());
        scope && launcher && drone && !_drone.get() && InReach(*launcher, drone->transform()->position())) {
        // A drone coming in while the rocket flies at a tank: the rocket is turned onto it while
        // it is still short of it, rather than waiting out the flight and the reload.
        const Vec3 lens = scope->transform()->position();
        const float range = NearestRocket(lens, _strayRocket.get());
        if (range >= 0 && range < (drone->transform()->position() - lens).magnitude()) {
            if (std::getenv("CROSSWIRE_AUTOPILOT_TRACE")) std::printf("autopilot: drone in flight at %.2f s\n", engine::Time::time());
            _drone = engine::Ref<GameObject>(drone);
        }
    }
    if (GameObject* drone = _drone.get(); scope && drone && drone->activeInHierarchy()) {
        const Vec3 lens = scope->transform()->position();
        const float range = NearestRocket(lens, _strayRocket.get());
        // Past the drone a rocket cannot turn back: it is let fly on, and the tube reloaded for
        // another shot at once.
        if (_phaseTime > 0.5f && range > (drone->transform()->position() - lens).magnitude() + kRocketPast) {
            _strayRocket = engine::Ref<GameObject>(NearestRocketObject(lens, _strayRocket.get()));
            LiftLook();
            Enter(Phase::Reload);
            return;
        }
        Steer(AimError(*scope->transform(), drone->transform()->position()));
    } else if (scope && current && current->activeInHierarchy()) Steer(AimError(*scope->transform(), AimPoint(*current)));
    else LiftLook();
    if (_phaseTime > 0.5f && !RocketInFlight(false, _strayRocket.get())) {
        LiftLook();
        Enter(Phase::Reload);
    }
}

void Autopilot::Steer(Aim error) {
    // The launch kicks the view, and it springs back by itself within a few frames, quicker than
    // a thumb on a stick can follow: a player on a controller holds the stick still through it.
    if (_input == Input::Controller && _phaseTime < kRecoilSettle) LiftLook();
    else Look(error, 0.1f, 0.1f);
}

void Autopilot::Reload() {
    // "Fire" after a launch starts the reload; the tube is back two and a half seconds later.
    // The last target in reach is down: leave now, while "Exit" is still shown (a reload in the
    // scope hides it until the next way into the scope).
    // A drone coming in is shot down before any trip.
    if (_fired && _phaseTime > 0.2f && Plays() && !PickTarget() && !ThreateningDrone(_unreachableDrone.get()) && EnemiesLeft() &&
        PlaceToFight()) {
        _fired = false;
        Enter(Phase::LeaveScope);
        return;
    }
    if (_fired && _phaseTime > 0.2f && Tap("Fire")) {
        _fired = false;
        _phaseTime = 0;
    }
    if (!_fired && _phaseTime > 2.8f) Enter(Phase::Aim);
}

// ---------------------------------------------------------------------------------------------
// The trip

void Autopilot::LeaveScope() {
    if (InScope()) {
        if (_phaseTime > 0.3f && Tap("Exit")) _phaseTime = -2.0f;  // the way out takes a blink
        return;
    }
    if (_phaseTime > 0.5f) Enter(Phase::LeaveSeat);
}

void Autopilot::LeaveSeat() {
    // The stick in the body view gets the operator up; the exit takes under a second.
    const GameObject* player = GameObject::FindWithTag("Player");
    if (player && !player->transform()->parent() && _phaseTime > 0.3f) {
        LiftStick();
        Enter(Phase::ToCar);
        return;
    }
    Stick({0, -1});
}

void Autopilot::ToCar() {
    const std::vector<Car*> cars = engine::FindObjectsOfType<Car>();
    if (cars.empty()) {
        Enter(Phase::Done);
        return;
    }
    if (WalkToAndUse(cars.front()->transform()->position() + Vec3(0, 0.9f, 0))) Enter(Phase::Boarding);
}

void Autopilot::Boarding() {
    Vec2 at;
    if (_mode == Mode::Car) {
        // In the car with the map up: the place is the player's to pick.
        const std::vector<SmartPhone*> phones = engine::FindObjectsOfType<SmartPhone>();
        if (!phones.empty() && phones.front()->gameObject()->activeInHierarchy() && _phaseTime > 0.5f) Enter(Phase::Done);
        else if (_phaseTime > 6.0f) Enter(Phase::ToCar);
        return;
    }
    // A look at the map before the tap, as a person would.
    if (_phaseTime > 2.0f && MapButtonToFight(at) && TapAt(at)) Enter(Phase::Riding);
    else if (_phaseTime > 6.0f) Enter(Phase::ToCar);  // the car was not boarded: try again
}

void Autopilot::Riding() {
    // The trip ends at the end of the destination's path, and the car lets the player out.
    const GameObject* player = GameObject::FindWithTag("Player");
    if (_phaseTime > 2.0f && player && !player->transform()->parent()) Enter(Phase::Approach);
}

// ---------------------------------------------------------------------------------------------
// Seeing

GameObject* Autopilot::PickTarget() {
    const GameObject* launcher = Launcher();
    if (GameObject* g = _target.get()) {
        const Enemy* e = g->GetComponent<Enemy>();
        if (g->activeInHierarchy() && e && e->isActiveAndEnabled()) return g;
    }
    const GameObject* player = GameObject::FindWithTag("Player");
    if (!player || !launcher) return nullptr;
    const Vec3 from = player->transform()->position();
    GameObject* best = nullptr;
    float bestDistance = 0;
    for (Enemy* e : engine::FindObjectsOfType<Enemy>()) {
        if (!e->isActiveAndEnabled()) continue;
        if (!InReach(*launcher, e->transform()->position())) continue;
        // The tutorial asks for a tank.
        if ((_mode == Mode::Miss || _phase == Phase::Tutorial) && !e->GetComponent<TankEnemy>()) continue;
        const float d = (e->transform()->position() - from).sqrMagnitude();
        if (!best || d < bestDistance) {
            best = e->gameObject();
            bestDistance = d;
        }
    }
    _target = engine::Ref<GameObject>(best);
    if (best && std::getenv("CROSSWIRE_AUTOPILOT_TRACE")) std::printf("autopilot: target %s at %.2f s\n", best->name.c_str(), engine::Time::time());
    return best;
}

GameObject* Autopilot::ThreateningDrone(const GameObject* unreachable) {
    const GameObject* player = GameObject::FindWithTag("Player");
    if (!player) return nullptr;
    const Vec3 from = player->transform()->position();
    GameObject* best = nullptr;
    float bestDistance = 0;
    for (FPV* drone : engine::FindObjectsOfType<FPV>()) {
        if (drone->gameObject() == unreachable) continue;
        const float d = (drone->transform()->position() - from).magnitude();
        if (d > kDroneReach || d < kDroneTooClose) continue;
        if (!best || d < bestDistance) {
            best = drone->gameObject();
            bestDistance = d;
        }
    }
    return best;
}

Vec3 Autopilot::AimPoint(GameObject& target) const {
    // Chest height on a soldier, the hull on a vehicle: the middle of what there is to hit.
    return target.transform()->position() + Vec3(0, 1.1f, 0);
}

Autopilot::Aim Autopilot::AimError(const engine::Transform& view, Vec3 point) {
    const Vec3 local = view.InverseTransformDirection(point - view.position());
    Aim a;
    a.yaw = std::atan2(local.x, local.z) * engine::Mathf::Rad2Deg;
    a.pitch = std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z)) * engine::Mathf::Rad2Deg;
    return a;
}

bool Autopilot::Shown(const char* control) {
    const GameObject* o = ControlObject(control);
    const auto* image = o ? o->GetComponent<engine::UIImage>() : nullptr;
    return image && image->isActiveAndEnabled();
}

bool Autopilot::InScope() {
    for (const engine::Camera* c : engine::FindObjectsOfType<engine::Camera>())
        if (c->gameObject()->name == "ScopeCamera" && c->gameObject()->activeInHierarchy()) return true;
    return false;
}

GameObject* Autopilot::Launcher() {
    const GameObject* player = GameObject::FindWithTag("Player");
    if (!player) return nullptr;
    const Vec3 from = player->transform()->position();
    GameObject* best = nullptr;
    float bestDistance = 0;
    for (Ptyr* p : engine::FindObjectsOfType<Ptyr>()) {
        if (!p->gameObject()->activeInHierarchy()) continue;
        const float d = (p->transform()->position() - from).sqrMagnitude();
        if (!best || d < bestDistance) {
            best = p->gameObject();
            bestDistance = d;
        }
    }
    return best;
}

bool Autopilot::InReach(const GameObject& launcher, Vec3 point) {
    const engine::Transform* t = launcher.transform();
    const Vec3 to = point - t->position();
    const float range = Horizontal(to);
    if (range > kReachRange || range < 1e-3f) return false;
    const Vec3 forward = t->forward();
    const float f = Horizontal(forward);
    if (f < 1e-3f) return false;
    const float cosine = (forward.x * to.x + forward.z * to.z) / (f * range);
    return cosine >= std::cos(kReachDegrees * engine::Mathf::Deg2Rad);
}

bool Autopilot::EnemiesLeft() {
    for (const Enemy* e : engine::FindObjectsOfType<Enemy>())
        if (e->isActiveAndEnabled()) return true;
    return false;
}

const Ptyr* Autopilot::LauncherOf(const TravelPoint& point) {
    const GameObject* place = point.location.get();
    if (const Ptyr* own = place ? place->GetComponentInChildren<Ptyr>(true) : nullptr) return own;
    // A launcher that stands in the open, not among the place's things (the start's, wherever
    // it was last set down): the one near the end of the drive there.
    const engine::Transform* path = point.path.get();
    if (!path || path->childCount() == 0) return nullptr;
    const Vec3 stop = path->GetChild(path->childCount() - 1)->position();
    const Ptyr* best = nullptr;
    float bestDistance = kPlaceReach;
    for (const Ptyr* p : engine::FindObjectsOfType<Ptyr>()) {
        const float d = Horizontal(p->transform()->position() - stop);
        if (d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

bool Autopilot::FightAt(const TravelPoint& point, const GameObject* here) {
    const Ptyr* launcher = LauncherOf(point);
    if (!launcher || launcher->gameObject() == here) return false;
    for (Enemy* e : engine::FindObjectsOfType<Enemy>())
        if (e->isActiveAndEnabled() && InReach(*launcher->gameObject(), e->transform()->position())) return true;
    return false;
}

bool Autopilot::PlaceToFight() {
    const GameObject* here = Launcher();
    for (const TravelPoint* point : engine::FindObjectsOfType<TravelPoint>())
        if (FightAt(*point, here)) return true;
    return false;
}

bool Autopilot::MapButtonToFight(Vec2& screen) {
    const std::vector<SmartPhone*> phones = engine::FindObjectsOfType<SmartPhone>();
    if (phones.empty()) return false;
    const SmartPhone* phone = phones.front();
    const engine::Transform* low = phone->leftDownPivot.get();
    const engine::Transform* buttons = phone->travelButtons.get();
    if (!low || !buttons) return false;
    const GameObject* here = Launcher();
    const std::vector<TravelPoint*> points = low->gameObject()->GetComponentsInChildren<TravelPoint>();
    for (size_t i = 0; i < points.size() && static_cast<int>(i) + 1 < buttons->childCount(); ++i) {
        if (!FightAt(*points[i], here)) continue;
        const auto* r = buttons->GetChild(static_cast<int>(i) + 1)->gameObject()->GetComponent<engine::RectTransform>();
        if (!r || !r->gameObject()->activeInHierarchy()) return false;
        screen = InputSimulator::CenterOf(*r);
        return true;
    }
    return false;
}

bool Autopilot::RocketInFlight(bool tankBullet, const GameObject* except) {
    for (const Rocket* r : engine::FindObjectsOfType<Rocket>()) {
        if (r->isTankBullet != tankBullet || r->gameObject() == except) continue;
        const auto* body = r->GetComponent<engine::RigidBody>();
        if (body && !body->isKinematic) return true;
    }
    return false;
}

GameObject* Autopilot::NearestRocketObject(Vec3 from, const GameObject* except) {
    GameObject* best = nullptr;
    float bestDistance = 0;
    for (Rocket* r : engine::FindObjectsOfType<Rocket>()) {
        if (r->isTankBullet || r->gameObject() == except) continue;
        const auto* body = r->GetComponent<engine::RigidBody>();
        if (!body || body->isKinematic) continue;
        const float d = (r->transform()->position() - from).magnitude();
        if (!best || d < bestDistance) {
            best = r->gameObject();
            bestDistance = d;
        }
    }
    return best;
}

float Autopilot::NearestRocket(Vec3 from, const GameObject* except) {
    const GameObject* r = NearestRocketObject(from, except);
    return r ? (r->transform()->position() - from).magnitude() : -1.0f;
}

// ---------------------------------------------------------------------------------------------
// Fingers

bool Autopilot::Turn(Aim error) {
    if (!InScope() || !Settings::gyro() || _dt <= 0) return false;
    const float sx = Settings::gyroSensitiveX() * (Settings::gyroInvertX() ? -1.0f : 1.0f);
    const float sy = Settings::gyroSensitiveY() * (Settings::gyroInvertY() ? -1.0f : 1.0f);
    // An axis switched off (sensitivity 0) cannot aim: the finger does it all.
    if (std::fabs(sx) < 1e-3f || std::fabs(sy) < 1e-3f) return false;
    LiftLook();
    // Half the way each frame, as with the finger. Turning the device left (counter-clockwise
    // about the screen's up axis) turns the aim left, tipping its top back raises the aim; a
    // hand turns a device at a few turns a second at most.
    constexpr float kMaxRate = 6.0f;
    const float degrees = _dt * engine::Mathf::Rad2Deg;
    const Vec3 rate{std::clamp(0.5f * error.pitch / (degrees * sy), -kMaxRate, kMaxRate),
                    std::clamp(-0.5f * error.yaw / (degrees * sx), -kMaxRate, kMaxRate), 0};
    InputSimulator::SensorUpdate({engine::SensorSource::Device, rate});
    _turning = true;
    _turned = true;
    return true;
}

void Autopilot::Look(Aim error, float yawGain, float pitchGain) {
    if (Turn(error)) return;
    if (_input == Input::Controller) {
        Vec2 step(0.5f * error.yaw / yawGain, 0.5f * error.pitch / pitchGain);
        step.x = std::clamp(step.x, -kMaxDragStep, kMaxDragStep);
        step.y = std::clamp(step.y, -kMaxDragStep, kMaxDragStep);
        const Vec2 stick = std::fabs(step.x) < 0.05f && std::fabs(step.y) < 0.05f ? Vec2::zero() : PadLookStick(step);
        MoveStick(_padLook, engine::PadAxis::RightX, engine::PadAxis::RightY, stick);
        return;
    }
    const auto* area = Control("DragArea");
    if (!area) return;
    if (!_lookDown) {
        _lookBase = area->screenRect().center();
        _lookAt = _lookBase;
        InputSimulator::PointerDown(kLookFinger, _lookAt);
        _lookDown = true;
        _lookFrames = 0;
        return;
    }
    ++_lookFrames;
    // Start the drag with a small there-and-back, so the threshold costs no turn.
    if (_lookFrames == 1) {
        _lookAt = _lookBase + Vec2(kDragStart, 0);
        InputSimulator::PointerMove(kLookFinger, _lookAt);
        return;
    }
    if (_lookFrames == 2) {
        _lookAt = _lookBase;
        InputSimulator::PointerMove(kLookFinger, _lookAt);
        return;
    }
    // Half the way each frame: smooth, and forgiving of a gain guessed a little low.
    Vec2 step(0.5f * error.yaw / yawGain, 0.5f * error.pitch / pitchGain);
    step.x = std::clamp(step.x, -kMaxDragStep, kMaxDragStep);
    step.y = std::clamp(step.y, -kMaxDragStep, kMaxDragStep);
    if (std::fabs(step.x) < 0.05f && std::fabs(step.y) < 0.05f) return;
    _lookAt = _lookAt + step;
    InputSimulator::PointerMove(kLookFinger, _lookAt);
    // A finger near the edge of the area lifts and comes back to its middle.
    if ((_lookAt - _lookBase).magnitude() > 250.0f) LiftLook();
}

void Autopilot::LiftLook() {
    if (_input == Input::Controller) {
        MoveStick(_padLook, engine::PadAxis::RightX, engine::PadAxis::RightY, Vec2::zero());
        return;
    }
    if (!_lookDown) return;
    InputSimulator::PointerUp(kLookFinger, _lookAt);
    _lookDown = false;
}

void Autopilot::Stick(Vec2 direction) {
    const auto* stick = Control("Move");
    if (!stick) return;
    if (_input == Input::Controller) {
        // Past the dead zone, which the engine cuts out and stretches back.
        const engine::EventSystem* events = engine::EventSystem::Current();
        const float dz = events ? events->padDeadZone : 0.0f;
        const float m = std::min(direction.magnitude(), 1.0f);
        const Vec2 raw = m > 0.0f ? direction * ((dz + m * (1.0f - dz)) / direction.magnitude()) : Vec2::zero();
        MoveStick(_padStick, engine::PadAxis::LeftX, engine::PadAxis::LeftY, raw);
        return;
    }
    const engine::UIRect r = stick->screenRect();
    const Vec2 centre = r.center();
    if (!_stickDown) {
        InputSimulator::PointerDown(kStickFinger, centre);
        _stickDown = true;
    }
    InputSimulator::PointerMove(kStickFinger, centre + direction * (r.width * 0.5f));
}

void Autopilot::LiftStick() {
    if (_input == Input::Controller) {
        MoveStick(_padStick, engine::PadAxis::LeftX, engine::PadAxis::LeftY, Vec2::zero());
        return;
    }
    if (!_stickDown) return;
    if (const auto* stick = Control("Move")) InputSimulator::PointerUp(kStickFinger, stick->screenRect().center());
    _stickDown = false;
}

bool Autopilot::Tap(const char* control) {
    if (_pressed || !Shown(control)) return false;
    if (_input == Input::Controller) return PadTap(control);
    const auto* r = Control(control);
    if (!r) return false;
    _pressedAt = InputSimulator::CenterOf(*r);
    InputSimulator::PointerDown(kButtonFinger, _pressedAt);
    _pressed = control;
    return true;
}

bool Autopilot::TapAt(Vec2 screen) {
    if (_pressed) return false;
    if (_input == Input::Controller) {
        // The button there, reached with the d-pad.
        const engine::EventSystem* events = engine::EventSystem::Current();
        const engine::Graphic* hit = events ? events->Raycast(screen) : nullptr;
        for (const engine::Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
            if (t->gameObject()->GetComponent<engine::Button>()) {
                if (!FocusTap(t->gameObject())) return false;
                _pressed = kMapButton;
                return true;
            }
        return false;
    }
    _pressedAt = screen;
    InputSimulator::PointerDown(kButtonFinger, _pressedAt);
    _pressed = kMapButton;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The controller

Vec2 Autopilot::PadLookStick(Vec2 step) const {
    const engine::EventSystem* events = engine::EventSystem::Current();
    if (!events || _dt <= 0 || events->padLookSpeed <= 0) return Vec2::zero();
    // The engine drags d^curve × speed pixels a second for a deflection d past the dead zone;
    // this is the deflection for the step over one frame.
    const float wanted = step.magnitude() / (_dt * events->padLookSpeed);
    const float shaped = std::pow(std::min(wanted, 1.0f), 1.0f / std::max(events->padLookCurve, 0.1f));
    const float m = events->padDeadZone + shaped * (1.0f - events->padDeadZone);
    return step * (m / step.magnitude());
}

bool Autopilot::PadTap(const char* control) {
    const std::string name = control;
    // The bindings a player has by default: A uses, X takes, B leaves, the right trigger fires.
    if (name == "Use") PadPress(static_cast<int>(engine::PadButton::A));
    else if (name == "Take") PadPress(static_cast<int>(engine::PadButton::X));
    else if (name == "Exit") PadPress(static_cast<int>(engine::PadButton::B));
    else if (name == "Fire") PadPress(static_cast<int>(engine::PadButton::RightTrigger));
    else if (!FocusTap(ControlObject(control))) return false;
    _pressed = control;
    return true;
}

bool Autopilot::FocusTap(GameObject* target) {
    engine::EventSystem* events = engine::EventSystem::Current();
    if (!events || !target || !events->Focusable(*target)) return false;
    const GameObject* focus = events->focused();
    if (focus == target) {
        PadPress(static_cast<int>(engine::PadButton::A));
        return true;
    }
    // One step of the d-pad toward it (any step gives a first focus), let go next frame.
    engine::PadButton step = engine::PadButton::DpadDown;
    if (focus) {
        const Vec2 from = focus->GetComponent<engine::RectTransform>()->screenRect().center();
        const Vec2 to = target->GetComponent<engine::RectTransform>()->screenRect().center();
        const Vec2 d = to - from;
        step = std::fabs(d.x) > std::fabs(d.y) ? (d.x > 0 ? engine::PadButton::DpadRight : engine::PadButton::DpadLeft)
                                               : (d.y > 0 ? engine::PadButton::DpadUp : engine::PadButton::DpadDown);
    }
    PadPress(static_cast<int>(step));
    _pressed = "d-pad";
    return false;
}

void Autopilot::PadPress(int button) {
    _padHeld = button;
    if (button == static_cast<int>(engine::PadButton::RightTrigger)) InputSimulator::PadAxis(engine::PadAxis::RightTrigger, 1);
    else InputSimulator::PadButtonChanged(static_cast<engine::PadButton>(button), true);
}

void Autopilot::PadRelease() {
    if (_padHeld < 0) return;
    if (_padHeld == static_cast<int>(engine::PadButton::RightTrigger)) InputSimulator::PadAxis(engine::PadAxis::RightTrigger, 0);
    else InputSimulator::PadButtonChanged(static_cast<engine::PadButton>(_padHeld), false);
    _padHeld = -1;
}

}  // namespace app
