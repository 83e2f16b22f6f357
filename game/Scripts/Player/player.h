#pragma once

#include "game/Scripts/Player/camera_controller.h"
#include "game/Scripts/Ptyr/i_bomb_target.h"
#include "game/Scripts/audio.h"
#include "game/TAP/taker.h"

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/ref.h"
#include "engine/core/signal.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/math/quat.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/pointer_events.h"

#include <array>
#include <string>

namespace engine {
class UIImage;
}

class Bomb;
class Car;

// The first-person body on foot. Each frame it turns the view from look drags, reads the stick,
// and looks along the view for something to use, to take, or a place to put what it carries,
// showing the "Use" and "Take" buttons to match; it walks in the physics step and sways the
// carrying hand in the late step. A blast that reaches it kills it, once.
class Player : public engine::Component, public IBombTarget {
public:
    // The car the player sits in, or empty; written by the car.
    engine::Ref<Car> car;
    // Units per second at full stick.
    float speed = 10;
    // Reach of the targeting ray with empty hands, and while carrying.
    float distanceToUse = 4;
    float distanceToPut = 8;
    Audio::Clip death;
    Audio::Clip walkClip;
    // The layers the targeting ray sees (bit per layer; -1 sees them all).
    engine::LayerMask raycastMask;
    // Drags turn the view.
    bool canRotate = true;
    // Raised with the new value on every write of canMove, changed or not.
    engine::Signal<bool> onCanMoveChanged;
    engine::Signal<> onDeath;
    // Raised before onDeath when a blast kills the player, with the text id that names what it
    // was ("DeathByTankRocket", "DeathByDrone", "DeathByBlast"), for the death panel.
    engine::Signal<std::string> onDeathCause;
    // Targeting, using, taking and putting run.
    bool canUse = true;

    // The pose the carrying hand follows; made at start as a copy of the hand.
    engine::Ref<engine::Transform> handTarget;
    engine::Quat startHandRotation;
    engine::Vec3 startHandPosition;
    // The walking sound while it plays.
    engine::Ref<engine::AudioSource> walkSource;
    float handTimer = 0;
    int handPositionIndex = 0;
    // The hand's sway path, a figure of eight in its parent's x-y plane; each entry is used
    // divided by 10 as a local offset.
    static const std::array<engine::Vec3, 8> handPositionDeltas;

    // Set in the scene, else looked up on the player's own object at first use.
    [[nodiscard]] CameraController* cameraController();
    void set_cameraController(CameraController* value) { _cameraController = value; }
    [[nodiscard]] engine::RigidBody* rigidbody();
    void set_rigidbody(engine::RigidBody* value) { _rigidbody = value; }
    [[nodiscard]] Taker* taker();

    [[nodiscard]] bool canMove() const { return _canMove; }
    void set_canMove(bool value);

    // This frame's look input (x for pitch, y for yaw, in pixels of drag) and stick input as
    // (stick x, 0, stick y).
    [[nodiscard]] engine::Vec2 deltaRotation() const { return _deltaRotation; }
    [[nodiscard]] engine::Vec3 deltaMove() const { return _deltaMove; }

    // What the view looks at within distance: the hit body's object (else the collider's), or
    // null; hit is cleared first and filled on a hit.
    engine::Transform* TransformOnForward(engine::RaycastHit& hit, float distance);
    engine::Transform* TransformOnForward(float distance);

    // Kills the player: a tumbling body pushed by force, the eyes closing. Only the first call
    // counts.
    void Death(engine::Vec3 force);

    // What a launcher or a car does when the player starts using it: no using, walking or turning,
    // the body attached to `holder` with its world pose kept, and kinematic.
    void Board(engine::Transform* holder);
    // And when it lets the player go: using, walking and turning again, the body back at the
    // scene root with its world pose kept, and no longer kinematic.
    void Alight();
    // Dies pushed away from the blast's contact point, harder the farther it is.
    void OnBombDetonate(Bomb* bomb, engine::ContactPoint point) override;

    [[nodiscard]] bool dead() const { return _dead; }
    // The text id of what killed the player; empty while alive or after a death by call.
    [[nodiscard]] const std::string& deathCause() const { return _deathCause; }

    void OnActivate() override;
    void OnDeactivate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnLateFrame() override;

    static void Register(engine::TypeBuilder<Player>& t);

private:
    void OnDragged(engine::PointerEventData& eventData);
    void OnDragEnded(engine::PointerEventData& eventData);
    void Targeting();
    // Turns the preview so its forward is the body's left and its up as close to normal as that
    // allows; a normal along that left (or none) leaves its rotation alone.
    void TurnGhost(GhostTAP& ghost, engine::Vec3 normal);
    void SwayHand();
    [[nodiscard]] engine::UIImage* useButtonImage();
    [[nodiscard]] engine::UIImage* takeButtonImage();
    static void Show(engine::UIImage* image, bool shown);
    // What the scene must provide is reported once, as an error, and then simply skipped.
    void ReportMissing(bool& reported, const char* what) const;

    engine::Ref<CameraController> _cameraController;
    engine::Ref<engine::RigidBody> _rigidbody;
    engine::Ref<Taker> _taker;
    bool _canMove = true;
    engine::Vec2 _deltaRotation;
    engine::Vec3 _deltaMove;
    engine::Ref<engine::UIImage> _useButtonImage;
    engine::Ref<engine::UIImage> _takeButtonImage;
    bool _dead = false;
    std::string _deathCause;
    bool _missingCameraReported = false;
    bool _missingBodyReported = false;
    bool _missingTakerReported = false;
};
