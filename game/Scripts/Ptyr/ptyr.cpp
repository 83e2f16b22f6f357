/*
 * Runs a launcher that a player boards, aims through a scope, fires and reloads. OnUse seats the
 * player, OnFrame then eases the body into place, steers a flying rocket and reads the controls,
 * and StopUse lets the player go. Longer actions are split: a method starts an animation or sets
 * an animator flag, and the entry points registered at the bottom carry out the later steps. The
 * flag used gates the controls between those steps, _focus tells scope from body view, and
 * recharge means a shot was fired and a reload is due.
 */
#include "game/Scripts/Ptyr/ptyr.h"
#include "game/Scripts/controller_rumble.h"

#include "game/Scripts/Ptyr/gyro_aim.h"
#include "game/Scripts/UI/eyes_axis.h"
#include "game/Scripts/audio.h"
#include "game/TAP/rotation_setter.h"
#include "game/UIInputSystem/u_input.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"
#include "engine/math/ray.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/ui_image.h"

using Varnelo::UIInputSystem::UInput;

namespace {

constexpr const char* kIsReloading = "isReloading";
// How fast the operator is pulled into the seat and turned, shares of the rest per second.
constexpr float kSeatPull = 3;
constexpr float kSeatTurn = 6;
// Below this squared length a stick or a walk counts as at rest.
constexpr float kAtRest = 1e-10f;

// The rotation (0, yaw, 0) with the yaw of q.
engine::Quat Level(engine::Quat q) { return engine::Quat::Euler(0, q.eulerAngles().y, 0); }

engine::Collider* ColliderOf(const engine::Component* c) {
    return c ? c->gameObject()->GetComponent<engine::Collider>() : nullptr;
}

// Does nothing when either collider is null, so callers can pass lookups straight in without
// checking them.
void IgnoreContacts(engine::Collider* a, engine::Collider* b) {
    if (a && b) engine::Physics::IgnoreCollision(a, b);
}

}  // namespace

Rocket* Ptyr::rocket() const { return _rocket.get(); }

// Null is ignored, so the last rocket stays current. Contacts between the launcher's own collider
// and the rocket are switched off, or the rocket could strike the launcher on its way out.
void Ptyr::set_rocket(Rocket* value) {
    if (!value) return;
    _rocket = value;
    IgnoreContacts(GetComponent<engine::Collider>(), ColliderOf(value));
}

void Ptyr::OnCreate() {
    set_rocket(_rocket.get());
    // nextRocket keeps the rocket from the data as the source for every shot, while _rocket moves
    // on to the latest fired copy.
    nextRocket = _rocket;
}

// A controller already set in the data is boarded as if that player had just used the launcher.
void Ptyr::OnStart() {
    if (Player* p = controller.get()) OnUse(p);
}

void Ptyr::OnDeactivate() {
    if (CameraController* head = bodyController.get()) head->set_rotation({0, 0});
}

// Board takes turning away from the player; PlayerEntered gives it back and opens the controls.
void Ptyr::OnUse(Player* player) {
    if (!player) return;
    player->Board(transform());
    ShowButton("Fire", true);
    controller = player;
    if (engine::Animator* a = animator.get()) a->Play("PlayerEnter");
}

void Ptyr::PlayerEntered() {
    Player* p = controller.get();
    if (!p) return;
    p->canRotate = true;
    used = true;
}

void Ptyr::OnFrame() {
    Player* p = controller.get();
    if (!p) return;
    const float dt = engine::Time::deltaTime();
    engine::Transform* body = p->transform();

    if (engine::Transform* seat = usePosition.get()) {
        const engine::Vec3 position = body->position();
        // The share is clamped to 1, so a long frame lands on the seat instead of overshooting it.
        // At 0.02 s a frame the body covers 0.06 of the remaining gap; from a third of a second on
        // it covers all of it.
        body->set_position(position + (seat->position() - position) * engine::Mathf::Clamp01(dt * kSeatPull));
    }

    if (p->canRotate) {
        // The body stands upright while the operator looks around.
        const engine::Quat rotation = body->rotation();
        body->set_rotation(engine::Quat::Lerp(rotation, Level(rotation), dt * kSeatTurn));
    } else {
        // Turning is off both during animations and in the scope, so in either case the body
        // follows the seat's first child.
        engine::Transform* seat = usePosition.get();
        if (seat && seat->childCount() > 0)
            body->set_rotation(engine::Quat::Lerp(body->rotation(), seat->GetChild(0)->rotation(), dt * kSeatTurn));
        // The operator's own view eases back to level, the short way round.
        if (CameraController* view = p->cameraController()) {
            const engine::Vec2 v = view->rotation();
            // A pitch above 180 is a small upward tilt that has wrapped round. From 350 the target
            // is 360, so a 0.02 s frame gives 350 + 10 * 0.12 = 351.2 rather than a swing back
            // through 180.
            const engine::Vec2 target = v.x > 180 ? engine::Vec2{360, 0} : engine::Vec2{0, 0};
            view->set_rotation(v + (target - v) * engine::Mathf::Clamp01(dt * kSeatTurn));
        }
    }

    // Steering goes on in the body view and while an animation holds the controls: the scope
    // camera follows the head even while it does not draw.
    if (Rocket* r = rocket()) {
        engine::RigidBody* rb = r->rigidbody();
        // A rocket still resting in the tube is kinematic and is not steered.
        if (rb && !rb->isKinematic) ControlRocket();
    }

    // Everything below is operator input, which waits while an animation has cleared used.
    if (!used) return;

    if (_focus) {
        if (CameraController* head = bodyController.get()) {
            const float s = head->sensitive();
            // The vertical factor scales the pitch alone; at 1 it changes nothing at all.
            const float v = head->pitchFactor();
            const engine::Vec2 r = head->rotation();
            const engine::Vec2 m = UInput::GetAxis("Move");
            // Turning the device adds to whatever the finger does.
            const engine::Vec2 g = GyroAim::Turn(dt);
            // The stick wins over the drag: the drag counts only while the stick is at rest. The
            // gyroscope's turn is added in both cases, unscaled here because Turn has already
            // applied its own sensitivity.
            if (m.sqrMagnitude() < kAtRest) {
                const engine::Vec2 drag = p->deltaRotation();
                head->set_rotation({r.x + drag.x * s * v + g.x, r.y + drag.y * s + g.y});
            } else {
                // Pushing up raises the aim, pushing right turns it right.
                head->set_rotation({r.x - m.y * s * v + g.x, r.y + m.x * s + g.y});
            }
        }
        if (UInput::GetButtonDown("Fire")) Fire();
        if (UInput::GetButtonDown("Exit")) {
            ShowButton("Exit", false);
            PlayAnimation("PlayerExitFocus");
        }
        // Leaving here keeps one press of "Fire" from also reaching the body-view branch below.
        return;
    }

    if (UInput::GetButtonDown("Fire")) {
        if (recharge) {
            Reload();
        } else {
            // The first "Fire" only brings the operator into the scope.
            ShowButton("Exit", true);
            PlayAnimation("PlayerEnterFocus");
        }
    } else if (p->deltaMove().sqrMagnitude() >= kAtRest) {
        // The seat is levelled before the exit animation because PlayAnimation turns canRotate
        // off, and the body then eases towards the seat's child.
        if (engine::Transform* seat = usePosition.get()) seat->set_rotation(Level(seat->rotation()));
        PlayAnimation("PlayerExit");
    }
}

// On a miss the result is false but ray is still filled, which ControlRocket relies on. Without a
// scope camera ray is left untouched.
bool Ptyr::SightRay(engine::Ray& ray, engine::RaycastHit& hit) const {
    engine::Camera* scope = cameraScope.get();
    if (!scope) return false;
    // The ray through the crosshair at the centre of the scope's view (its forward axis),
    // starting at the lens itself rather than on the near plane.
    const engine::ViewportRect& view = scope->rect;
    ray = scope->ViewportPointToRay({view.x + view.width * 0.5f, view.y + view.height * 0.5f, 0}, 1);
    ray.origin = scope->transform()->position();
    // Triggers are ignored, so a blast volume in the way does not stop the line of sight.
    return engine::Physics::Raycast(ray.origin, ray.direction, kAimDistance, targetMask, hit,
                                    engine::QueryTriggerInteraction::Ignore);
}

engine::GameObject* Ptyr::InSight() const {
    engine::Ray ray;
    engine::RaycastHit hit;
    if (!SightRay(ray, hit) || !hit.transform) return nullptr;
    return hit.transform->gameObject();
}

void Ptyr::ControlRocket() {
    Rocket* r = rocket();
    if (!r || !cameraScope) return;
    engine::Ray ray;
    engine::RaycastHit hit;
    // With nothing in sight the rocket is sent to the point kAimDistance along the crosshair ray,
    // so it keeps following the aim against open sky.
    if (SightRay(ray, hit)) r->set_focus(hit.point);
    else r->set_focus(ray.GetPoint(kAimDistance));
}

void Ptyr::Fire() {
    if (recharge) {
        Reload();
        return;
    }
    Rocket* source = nextRocket.get();
    if (!source) {
        engine::Log::Error("Ptyr '" + gameObject()->name + "' has no rocket in its tube");
        return;
    }
    recharge = true;
    const engine::Transform* from = source->transform();
    // The copy has no parent, so the launcher's later movements do not carry it along. The source
    // stays in the tube for the next shot.
    Rocket* copy = engine::Instantiate(*source, from->position(), from->rotation(), nullptr);
    if (!copy) return;
    set_rocket(copy);
    // set_rocket has already excluded the launcher; the operator beside the tube is excluded too,
    // before the copy is activated and fired.
    if (Player* p = controller.get()) IgnoreContacts(ColliderOf(copy), ColliderOf(p));
    copy->gameObject()->SetActive(true);
    copy->Fire();
    controller_rumble::Launch();
    // The copy steers to the crosshair from its first physics step, not to the world origin.
    ControlRocket();

    const float x = engine::Random::Range(-1.0f, 1.0f);
    const float y = engine::Random::Range(-1.0f, 1.0f);
    // Normalizing leaves only the direction to chance: (0.3, -0.4) becomes (0.6, -0.8), so the
    // kick has the same strength whichever way it goes.
    const engine::Vec2 kick = engine::Vec2{x, y}.normalized();
    if (CameraController* head = bodyController.get()) head->Shake(kick * kRecoil);
}

void Ptyr::Reload() {
    // The controls stay open until ReloadStarted clears used, so a second press of "Fire" can
    // arrive here and must not start over.
    if (isReloading()) return;
    set_isReloading(true);
    ShowButton("Exit", false);
}

void Ptyr::ReloadStarted() {
    used = false;
    if (Player* p = controller.get()) p->canRotate = false;
}

// The tube is the parent of nextRocket. A copy of it is thrown out as a loose physics body, and
// without a parent there is nothing to throw.
void Ptyr::DropAmmo() {
    Rocket* next = nextRocket.get();
    engine::Transform* tube = next ? next->transform()->parent() : nullptr;
    if (!tube) return;
    engine::GameObject* thrown = engine::Instantiate(*tube->gameObject(), tube->position(), tube->rotation(), nullptr);
    auto* body = thrown->AddComponent<engine::RigidBody>();
    body->mass = kTubeMass;
    auto* hull = thrown->AddComponent<engine::MeshCollider>();
    IgnoreContacts(GetComponent<engine::Collider>(), hull);
    body->set_velocity(thrown->transform()->right() * kTubeThrowSpeed);
    // Hidden rather than destroyed, since nextRocket lives under it and ReloadEnded shows it
    // again.
    tube->gameObject()->SetActive(false);
    Audio::PlayItOnce(outAmo, Audio::ClipType::Effect);
}

void Ptyr::OnInAmo() { Audio::PlayItOnce(inAmo, Audio::ClipType::Effect); }

void Ptyr::ReloadEnded() {
    set_isReloading(false);
    if (Rocket* next = nextRocket.get())
        if (engine::Transform* tube = next->transform()->parent()) tube->gameObject()->SetActive(true);
    if (Player* p = controller.get()) p->canRotate = true;
    used = true;
    recharge = false;
    // Reloaded in the scope: the way out comes back, or the operator could never leave it.
    if (_focus) ShowButton("Exit", true);
}

// Clears only the need to reload; the animator flag, the tube and the controls are left as they
// are.
void Ptyr::InstantlyReload() { recharge = false; }

// Locks the controls for the length of the animation. Nothing here unlocks them: PlayerEntered,
// BlinkOnClose or ReloadEnded has to set used again.
void Ptyr::PlayAnimation(std::string_view name) {
    used = false;
    if (Player* p = controller.get()) p->canRotate = false;
    if (engine::Animator* a = animator.get()) a->Play(name);
}

void Ptyr::SetCamera(bool value) {
    Player* p = controller.get();
    if (!p) return;
    // The player's view and the scope camera swap, so one goes off as the other comes on.
    if (CameraController* view = p->cameraController()) view->gameObject()->SetActive(!value);
    if (engine::Camera* scope = cameraScope.get()) scope->gameObject()->SetActive(value);
}

void Ptyr::Blink() {
    // The switch of view waits for the eyes to close, which hides the jump between cameras.
    EyesAxis::onClose.Add(this, &Ptyr::BlinkOnClose);
    if (auto* eyes = UInput::GetAxisComponent<engine::Animator>("Eyes")) eyes->Play("Blink");
}

void Ptyr::BlinkOnClose() {
    // Unsubscribing first makes each blink count once; a later closing of the eyes would otherwise
    // flip the view again.
    EyesAxis::onClose.Remove(this, &Ptyr::BlinkOnClose);
    const bool old = _focus;
    used = true;
    _focus = !old;
    // Going into the scope, old is false: turning goes off and the scope camera on. Coming out,
    // old is true and both are reversed.
    if (Player* p = controller.get()) p->canRotate = old;
    SetCamera(!old);
}

// controller is cleared last, because SetCamera does nothing without it and the player's view
// would stay off.
void Ptyr::StopUse() {
    Player* p = controller.get();
    if (!p) return;
    SetCamera(false);
    ShowButton("Exit", false);
    p->Alight();
    engine::Transform* body = p->transform();
    ShowButton("Fire", false);
    // Drops pitch and roll so the player stands upright: (20, 90, 5) becomes (0, 90, 0).
    body->set_rotation(Level(body->rotation()));
    if (engine::Transform* seat = usePosition.get()) seat->set_localRotation(engine::Quat::identity());
    controller = nullptr;
}

void Ptyr::OnTake() {
    // The component stays on the head until OnPut removes it.
    if (CameraController* head = bodyController.get()) head->gameObject()->AddComponent<RotationSetter>();
}

void Ptyr::OnPut() {
    CameraController* head = bodyController.get();
    if (!head) return;
    if (auto* setter = head->gameObject()->GetComponent<RotationSetter>()) head->gameObject()->RemoveComponent(setter);
}

// The reload state lives in the animator, not in a member; without an animator this is always
// false.
bool Ptyr::isReloading() const {
    const engine::Animator* a = animator.get();
    return a && a->GetBool(kIsReloading);
}

void Ptyr::set_isReloading(bool value) {
    if (engine::Animator* a = animator.get()) a->SetBool(kIsReloading, value);
}

void Ptyr::ShowButton(std::string_view id, bool shown) {
    if (auto* image = UInput::GetButtonComponent<engine::UIImage>(id)) image->set_enabled(shown);
}

void Ptyr::Register(engine::TypeBuilder<Ptyr>& t) {
    t.Name("Ptyr")
        .Field("animator", &Ptyr::animator)
        .Field("cameraScope", &Ptyr::cameraScope)
        .Field("bodyController", &Ptyr::bodyController)
        .Field("_rocket", &Ptyr::_rocket)
        .Field("usePosition", &Ptyr::usePosition)
        .Field("controller", &Ptyr::controller)
        .Field("targetMask", &Ptyr::targetMask)
        .Field("outAmo", &Ptyr::outAmo)
        .Field("inAmo", &Ptyr::inAmo)
        .Property("focus", &Ptyr::focus, &Ptyr::set_focus)
        .EntryPoint("PlayerEntered", &Ptyr::PlayerEntered)
        .EntryPoint("ReloadStarted", &Ptyr::ReloadStarted)
        .EntryPoint("DropAmmo", &Ptyr::DropAmmo)
        .EntryPoint("OnInAmo", &Ptyr::OnInAmo)
        .EntryPoint("ReloadEnded", &Ptyr::ReloadEnded)
        .EntryPoint("InstantlyReload", &Ptyr::InstantlyReload)
        .EntryPoint("Blink", &Ptyr::Blink)
        .EntryPoint("StopUse", &Ptyr::StopUse)
        .EntryPoint("OnUse", &Ptyr::OnUse)
        .EntryPoint("OnTake", &Ptyr::OnTake)
        .EntryPoint("OnPut", &Ptyr::OnPut);
}

CROSSWIRE_REGISTER(Ptyr)
