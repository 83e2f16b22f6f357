/*
 * Runs the first-person player: looking, walking, using and taking things, the sway of the hand,
 * and death. Drags and the Move axis are stored in _deltaRotation and _deltaMove; OnFrame turns
 * the view and the body by the first, OnPhysicsStep walks by the second, and OnLateFrame clears
 * the look and moves the hand after its target. Targeting casts a ray ahead and offers what it
 * hits or, while something is carried, steers its ghost. canRotate, _canMove and canUse gate these
 * steps; Board and Alight switch all three, while Death takes effect once and ends looking and
 * using.
 */
#include "game/Scripts/Player/player.h"
#include "game/Scripts/controller_rumble.h"

#include "game/Scripts/Player/i_useable.h"
#include "game/Scripts/Ptyr/bomb.h"
#include "game/Scripts/fpv.h"
#include "game/Scripts/UI/pointer_drag_hook.h"
#include "game/UIInputSystem/u_input.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "engine/platform/preference_store.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_image.h"

#include <algorithm>

using Varnelo::UIInputSystem::UInput;

namespace {

// Lengths below this count as zero; TurnGhost squares it because it compares squared lengths.
constexpr float kStill = 1e-5f;

// The launcher the player sits in is one of its ancestors (it holds the player while used).
// Found by its data name, since the launcher builds on the player and not the other way round.
void StopUsingLauncher(engine::GameObject& self) {
    const engine::TypeReflection* launcher = engine::FindType("Ptyr");
    if (!launcher) return;
    const engine::EntryPoint* stopUse = launcher->FindEntry("StopUse");
    if (!stopUse) return;
    for (engine::Transform* t = self.transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject()->components()) {
            if (c->destroyed()) continue;
            const engine::TypeReflection* type = engine::ReflectionOf(c->type());
            if (type && type->Is(*launcher)) {
                stopUse->Call(c.get(), {});
                // Leaves at once, because StopUse may take the player out of the very hierarchy
                // this loop is climbing.
                return;
            }
        }
    }
}

}  // namespace

// The hand's path while walking: down the left side, through the centre, down the right side and
// back to the centre. SwayHand uses a tenth of each offset, so `left` moves the hand by 0.1.
const std::array<engine::Vec3, 8> Player::handPositionDeltas = [] {
    const engine::Vec3 left = engine::Vec3::left();
    const engine::Vec3 right = engine::Vec3::right();
    const engine::Vec3 up = engine::Vec3::up();
    const engine::Vec3 down = engine::Vec3::down();
    return std::array<engine::Vec3, 8>{
        left * 0.5f + up * 0.5f,  left,  left * 0.5f + down * 0.5f,  engine::Vec3::zero(),
        right * 0.5f + up * 0.5f, right, right * 0.5f + down * 0.5f, engine::Vec3::zero(),
    };
}();

void Player::ReportMissing(bool& reported, const char* what) const {
    if (reported) return;
    reported = true;
    engine::Log::Error("Player on '{}' has no {}; what needs it is skipped", gameObject()->name, what);
}

CameraController* Player::cameraController() {
    // An empty reference is looked up again at each call, so a component added later is still
    // found, though its absence is logged once. The two getters below work the same way.
    if (!_cameraController) _cameraController = GetComponent<CameraController>();
    if (!_cameraController) ReportMissing(_missingCameraReported, "camera controller");
    return _cameraController.get();
}

engine::RigidBody* Player::rigidbody() {
    if (!_rigidbody) _rigidbody = GetComponent<engine::RigidBody>();
    if (!_rigidbody) ReportMissing(_missingBodyReported, "rigid body");
    return _rigidbody.get();
}

Taker* Player::taker() {
    if (!_taker) _taker = GetComponent<Taker>();
    if (!_taker) ReportMissing(_missingTakerReported, "taker");
    return _taker.get();
}

void Player::set_canMove(bool value) {
    // Stored before the signal, so listeners that read the player see the new value. The signal is
    // raised even if nothing changed.
    _canMove = value;
    onCanMoveChanged.Invoke(value);
}

engine::UIImage* Player::useButtonImage() {
    // Tried again until the button exists; until then the result is null, which Show ignores.
    if (!_useButtonImage) _useButtonImage = UInput::GetButtonComponent<engine::UIImage>("Use");
    return _useButtonImage.get();
}

engine::UIImage* Player::takeButtonImage() {
    if (!_takeButtonImage) _takeButtonImage = UInput::GetButtonComponent<engine::UIImage>("Take");
    return _takeButtonImage.get();
}

void Player::Show(engine::UIImage* image, bool shown) {
    if (image) image->set_enabled(shown);
}

// ---------------------------------------------------------------------------------------------
// Look input

void Player::OnActivate() {
    PointerDragHook::onDrag.Add(this, &Player::OnDragged);
    PointerDragHook::onEndDrag.Add(this, &Player::OnDragEnded);
}

void Player::OnDeactivate() {
    // Takes the same object and method as the Add in OnActivate; the hook is shared, and a player
    // left on it would still be called while inactive.
    PointerDragHook::onDrag.Remove(this, &Player::OnDragged);
    PointerDragHook::onEndDrag.Remove(this, &Player::OnDragEnded);
}

void Player::OnDragged(engine::PointerEventData& eventData) {
    // The drag comes in screen pixels; a dense screen has more of them under the same swipe, so
    // the look (and the scope, which reads it) turns by reference pixels and a swipe turns the
    // same on every screen.
    const engine::Vec2 d = eventData.delta / engine::Screen::density();
    // x is pitch and y is yaw. A swipe of 20 pixels to the right at density 2 gives a yaw of 10,
    // or -10 when inverted; the setting flips both axes. It is read at every drag, so a change
    // works from the next one.
    if (engine::PreferenceStore::Main().GetInt("InverseCamera", 0) == 1) _deltaRotation = {d.y, -d.x};
    else _deltaRotation = {-d.y, d.x};
}

void Player::OnDragEnded(engine::PointerEventData&) { _deltaRotation = {}; }

// ---------------------------------------------------------------------------------------------
// Steps

void Player::OnStart() {
    Taker* t = taker();
    engine::Transform* hand = t ? t->hand.get() : nullptr;
    if (!hand) {
        // Shares the taker's flag, so a player reports either a missing taker or a missing hand,
        // not both.
        if (t) ReportMissing(_missingTakerReported, "hand on its taker");
        return;
    }
    startHandRotation = hand->localRotation();
    startHandPosition = hand->localPosition();
    // The copy sits under the hand's own parent, so the rest position and rotation saved above
    // hold for both. The hand chases this copy in SwayHand; without it there is no sway.
    engine::GameObject* target = engine::Instantiate(*hand->gameObject(), hand->parent());
    target->transform()->set_localPosition(startHandPosition);
    target->transform()->set_localRotation(startHandRotation);
    handTarget = target->transform();
}

void Player::OnFrame() {
    const engine::Vec2 m = UInput::GetAxis("Move");
    _deltaMove = {m.x, 0, m.y};

    if (canRotate) {
        if (CameraController* view = cameraController()) {
            // With both sensitivities at 3 and a pitch factor of 1, a drag of 2 gives a pitch of
            // 6, which Rotate turns into 18 degrees, while the same drag sideways yaws by 6.
            const float s = view->sensitive();
            // The vertical factor scales the pitch alone; at 1 it changes nothing at all.
            const float pitch = _deltaRotation.x * s * view->pitchFactor();
            // Rotate applies the sensitivity once more, so the pitch goes with its square.
            view->Rotate({pitch, 0});
            if (engine::Transform* target = handTarget.get()) {
                // The target turns a fifth of the way against the look, so the hand seems to lag
                // behind the view until SwayHand brings it back.
                target->set_rotation(target->rotation() *
                                     engine::Quat::Euler(-pitch / 5, -_deltaRotation.y * s / 5, 0));
            }
            // Yaw turns the player and not the camera, so the walking direction, which is taken
            // from this rotation, follows the look.
            transform()->set_rotation(transform()->rotation() * engine::Quat::AngleAxis(_deltaRotation.y * s, engine::Vec3::up()));
        }
    }

    if (canUse) Targeting();
}

void Player::Targeting() {
    Taker* t = taker();
    if (!t) return;
    GhostTAP* ghost = t->ghost.get();
    // A ghost on the taker means something is being carried; that alone decides the ray's length
    // and which half of this method runs.
    const bool carrying = ghost != nullptr;
    engine::RaycastHit hit;
    engine::Transform* target = TransformOnForward(hit, carrying ? distanceToPut : distanceToUse);

    if (!carrying) {
        IUseable* useable = target ? target->gameObject()->GetComponent<IUseable>() : nullptr;
        if (useable) {
            Show(useButtonImage(), true);
            if (UInput::GetButtonDown("Use")) {
                Show(useButtonImage(), false);
                Show(takeButtonImage(), false);
                useable->OnUse(this);
                // OnUse may have boarded the player or switched using off, so the hit is not
                // offered for taking any more. A useable that was not pressed still goes on to
                // that test below.
                return;
            }
        } else {
            Show(useButtonImage(), false);
        }
    } else {
        Show(takeButtonImage(), true);
        const engine::Vec3 p = hit.point;
        const engine::Vec3 g = ghost->transform()->position();
        const float lag = engine::Mathf::Clamp01(engine::Time::deltaTime() * t->speed);
        ghost->MovePosition(p + (g - p) * lag);
        TurnGhost(*ghost, hit.normal);
        const bool shown = ghost->isActiveAndEnabled();
        // Releasing Take flips the ghost between shown and hidden, and a shown ghost is hidden
        // once the ray hits nothing within distanceToPut. The state is asked for again below, so
        // the Use button matches it in the same frame.
        if (UInput::GetButtonUp("Take") || (!target && shown)) ghost->gameObject()->SetActive(!shown);
        if (ghost->isActiveAndEnabled()) {
            Show(useButtonImage(), true);
            if (UInput::GetButtonUp("Use")) {
                t->Put();
                return;
            }
        } else {
            Show(useButtonImage(), false);
        }
        // With something in hand, nothing else can be taken.
        return;
    }

    if (target && target->gameObject()->CompareTag("CanTakeIt")) {
        Show(takeButtonImage(), true);
        if (UInput::GetButtonDown("Take")) {
            Show(takeButtonImage(), false);
            t->Take(target);
        }
    } else {
        Show(takeButtonImage(), false);
    }
}

void Player::TurnGhost(GhostTAP& ghost, engine::Vec3 normal) {
    const engine::Vec3 forward = -transform()->right();
    // No rotation can be built when the surface normal is parallel to `forward` or zero, as both
    // give a zero cross product; the ghost then keeps its last turn.
    if (engine::Vec3::Cross(forward, normal).sqrMagnitude() <= kStill * kStill) return;
    ghost.MoveRotation(engine::Quat::LookRotation(forward, normal));
}

engine::Transform* Player::TransformOnForward(engine::RaycastHit& hit, float distance) {
    // Emptied first and filled only on success, so a caller never reads the result of an earlier
    // ray.
    hit = {};
    CameraController* view = cameraController();
    if (!view) return nullptr;
    const engine::Transform* eye = view->transform();
    engine::RaycastHit found;
    if (!engine::Physics::Raycast(eye->position(), eye->forward(), distance, raycastMask.value, found, true))
        return nullptr;
    hit = found;
    return found.transform;
}

engine::Transform* Player::TransformOnForward(float distance) {
    engine::RaycastHit hit;
    return TransformOnForward(hit, distance);
}

void Player::OnPhysicsStep() {
    if (!_canMove) return;
    const bool still = _deltaMove.magnitude() < kStill;
    // walkSource also tells whether the sound is running: moving without one starts it, standing
    // still destroys its object and clears the reference so that the next walk starts anew.
    if (still && walkSource) {
        engine::Destroy(walkSource->gameObject());
        walkSource.reset();
    }
    if (!still && !walkSource) walkSource = Audio::Play(walkClip, Audio::ClipType::Effect);
    if (engine::RigidBody* body = rigidbody()) {
        const engine::Transform* t = transform();
        // The input is turned to the player's facing and keeps its length, so half a push covers
        // half the ground. The fixed step time keeps the speed independent of the frame rate.
        body->MovePosition(t->position() + (t->rotation() * _deltaMove) * engine::Time::fixedDeltaTime() * speed);
    }
}

void Player::OnLateFrame() {
    // A swipe counts in one frame only. Without this, a finger held still, which sends no new
    // drag, would go on turning the view.
    _deltaRotation = {};
    SwayHand();
}

void Player::SwayHand() {
    Taker* t = taker();
    engine::Transform* hand = t ? t->hand.get() : nullptr;
    engine::Transform* target = handTarget.get();
    if (!hand || !target) return;
    const float dt = engine::Time::deltaTime();
    const float m = std::max(_deltaMove.magnitude(), 0.5f);
    handTimer += dt;
    // A full push of 1 moves on every 0.125 seconds, a round of eight in about a second. The floor
    // of 0.5 avoids dividing by zero when standing.
    if (handTimer > (1.0f / 8.0f) / m) {
        handTimer = 0;
        handPositionIndex = (handPositionIndex + 1) % static_cast<int>(handPositionDeltas.size());
    }
    // The hand moves first, toward the target as OnFrame turned it; only then does the target
    // swing back to rest, at three times the rate.
    hand->set_rotation(engine::Quat::Lerp(hand->rotation(), target->rotation(), 10 * dt));
    hand->set_position(engine::Vec3::Lerp(hand->position(), target->position(), dt * m));
    target->set_localRotation(engine::Quat::Lerp(target->localRotation(), startHandRotation, 30 * dt));
    const bool walking = _deltaMove.magnitude() >= kStill;
    target->set_localPosition(walking ? startHandPosition + handPositionDeltas[static_cast<size_t>(handPositionIndex)] / 10.0f
                                      : startHandPosition);
}

// ---------------------------------------------------------------------------------------------
// Death

void Player::OnBombDetonate(Bomb* bomb, engine::ContactPoint point) {
    // Tested here as well as in Death, so a later blast cannot replace the cause of the first.
    if (_dead || !bomb) return;
    // A drone is a bomb that flies itself (marked as the enemy's, like a tank's rocket, so that it
    // hurts no enemy); a tank's rocket is the enemy's bullet without wings of its own.
    _deathCause = bomb->GetComponent<FPV>() ? "DeathByDrone" : bomb->isTankBullet ? "DeathByTankRocket" : "DeathByBlast";
    // Raised before Death raises onDeath, so listeners there can already know the cause.
    onDeathCause.Invoke(_deathCause);
    // Pushes away from the contact point, in proportion to the distance: 0.5 units at a force of
    // 100 gives 50.
    Death((transform()->position() - point.point) * bomb->force);
}

void Player::Death(engine::Vec3 force) {
    // A second blast in reach of a dead body would raise the death (and the loss) again.
    if (_dead) return;
    // Set before any signal goes out, so a listener that sets off another death is turned away
    // above.
    _dead = true;
    controller_rumble::Death();
    onDeath.Invoke();
    if (engine::RigidBody* body = rigidbody()) {
        // Must come before the spin and the force, since a kinematic body does not respond to
        // forces. The spin has a random axis but a fixed speed.
        body->isKinematic = false;
        body->freezeRotation = false;
        const engine::Vec3 spin{engine::Random::Value(), engine::Random::Value(), engine::Random::Value()};
        body->set_angularVelocity(spin.normalized());
        body->AddForce(force);
    }
    // Comes before the switches below: letting the player go can give back using and looking, as
    // Alight does, and these lines then take them away for good.
    StopUsingLauncher(*gameObject());
    canUse = false;
    canRotate = false;
    set_enabled(false);
    if (auto* eyes = UInput::GetAxisComponent<engine::Animator>("Eyes")) eyes->Play("Close");
    Audio::PlayItOnce(death, Audio::ClipType::Effect, transform(), 1, 10);
}

void Player::Board(engine::Transform* holder) {
    canUse = false;
    set_canMove(false);
    canRotate = false;
    transform()->SetParent(holder, true);
    // The body stops answering to physics, so it rides along with the holder.
    if (engine::RigidBody* body = rigidbody()) body->isKinematic = true;
}

// Turns everything on whatever it was before Board, so a restriction set earlier does not survive
// a ride.
void Player::Alight() {
    canUse = true;
    set_canMove(true);
    canRotate = true;
    transform()->SetParent(nullptr, true);
    if (engine::RigidBody* body = rigidbody()) body->isKinematic = false;
}

// Entry points can be looked up by these strings at run time, as StopUsingLauncher does with the
// launcher's, so the compiler will not notice a renamed one.
void Player::Register(engine::TypeBuilder<Player>& t) {
    t.Name("Player")
        .Field("_cameraController", &Player::_cameraController)
        .Field("_rigidbody", &Player::_rigidbody)
        .Field("_taker", &Player::_taker)
        .Field("speed", &Player::speed)
        .Field("distanceToUse", &Player::distanceToUse)
        .Field("distanceToPut", &Player::distanceToPut)
        .Field("death", &Player::death)
        .Field("walkClip", &Player::walkClip)
        .Field("raycastMask", &Player::raycastMask)
        .Field("canRotate", &Player::canRotate)
        .Field("_canMove", &Player::_canMove)
        .Field("onCanMoveChanged", &Player::onCanMoveChanged)
        .Field("onDeath", &Player::onDeath)
        .Field("onDeathCause", &Player::onDeathCause)
        .Field("canUse", &Player::canUse)
        .EntryPoint("set_canMove", &Player::set_canMove)
        .EntryPoint("Death", &Player::Death);
}

CROSSWIRE_REGISTER(Player)
