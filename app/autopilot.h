#pragma once

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

#include <cstdint>
#include <string>
#include <vector>

class Ptyr;
class TravelPoint;

namespace engine {
class Camera;
class GameObject;
class Transform;
}  // namespace engine

namespace app {

// A scripted operator for repeatable runs. It sees the scene as a player sees the screen (where
// things are, which controls are shown) and acts only through simulated fingers on the HUD:
// the stick, the look area and the buttons, and, with the gyro setting on, by turning the
// simulated device to aim in the scope. It never calls into the game's components.
class Autopilot {
public:
    enum class Mode {
        Play,  // from the menu, through the first-run tutorial when it shows, then destroy every
               // enemy, nearest first
        Miss,  // launch past the nearest tank on purpose and wait for its answer
        Idle,  // stand still (for soak runs)
        Scope, // sit at the launcher, lean into the scope, then leave the controls to the player
        Car,   // walk to the car and get in, then leave the phone's map to the player
        Range, // as Play, on the training range the menu's "Range" button opens
    };

    enum class Input {
        Touch,       // fingers on the on-screen controls
        Controller,  // a game controller: sticks, trigger, face buttons, the d-pad and A in menus
    };

    // "", "play", "miss", "idle", "scope", "car" or "range"; anything else is refused with the
    // accepted names.
    static Mode ParseMode(const std::string& text);
    // "", "touch" or "controller"; anything else is refused with the accepted names.
    static Input ParseInput(const std::string& text);

    explicit Autopilot(Mode mode, Input input = Input::Touch) : _mode(mode), _input(input) {}

    // Queues this frame's touches (and turns of the device); call before each Engine::Step.
    void BeforeFrame(float dt);

    // Whether an enemy tank's rocket has been seen in flight during the run.
    [[nodiscard]] bool returnFireSeen() const { return _returnFireSeen; }

    // What it is doing now, for the log.
    [[nodiscard]] const char* phase() const;

private:
    enum class Phase { Menu, Tutorial, Approach, Seating, ScopeIn, Aim, Flying, Reload, Waiting, LeaveScope, LeaveSeat, ToCar, Boarding, Riding, Done };

    struct Aim {
        float yaw = 0;    // degrees to turn right
        float pitch = 0;  // degrees to turn up
    };

    // Plays the map to its end (on the battlefield or the range).
    [[nodiscard]] bool Plays() const { return _mode == Mode::Play || _mode == Mode::Range; }
    void Menu();
    // One thing to do for a tutorial hint.
    struct TutorialAction {
        const char* hint;
        void (Autopilot::*act)();
    };
    static const TutorialAction kTutorialActions[];
    // The actions for the rows of the map's tutorial table, in its order; throws for a row whose
    // hint the autopilot has no action for.
    void ReadTutorialRows();
    // Does what the tutorial's hint on screen asks, until the tutorial is over.
    void Tutorial();
    void TutorialStick();
    void TutorialDrag();
    void TutorialWalkUp();
    void TutorialUse();
    void TutorialScope();
    void TutorialShoot();
    void TutorialReload();
    void TutorialExit();
    void TutorialLeave();
    void TutorialTake();
    void TutorialPlace();
    void TutorialPut();
    void TutorialCar();
    void TutorialTravel();
    void TutorialWait();
    // The id of the tutorial hint on screen (a person reads its words); empty when none shows.
    [[nodiscard]] static std::string ShownHint();
    void Approach();
    void Seating();
    void ScopeIn();
    void AimAndFire();
    void Flying();
    // Keeps the crosshair on the rocket's target while it flies.
    void Steer(Aim error);
    void Reload();
    // The trip: out of the scope and the seat, to the car, a place on the phone's map, the ride.
    void LeaveScope();
    void LeaveSeat();
    void ToCar();
    void Boarding();
    void Riding();
    // Walks to the point and taps "Use" when facing it close enough; true once tapped.
    bool WalkToAndUse(engine::Vec3 target);
    // Walks up to the point and keeps looking at it.
    void WalkTo(engine::Vec3 target);
    // Walks up to the point (stopping within reach of "Use") and keeps looking at it; true once
    // within `reach` of it and facing it.
    bool WalkWithin(engine::Vec3 target, float reach);

    // The launcher of the place the player is at: the nearest shown one.
    [[nodiscard]] static engine::GameObject* Launcher();
    // Inside the launcher's field of fire and range.
    [[nodiscard]] static bool InReach(const engine::GameObject& launcher, engine::Vec3 point);
    [[nodiscard]] static bool EnemiesLeft();
    // Another place whose launcher has an enemy in its field of fire.
    [[nodiscard]] static bool FightAt(const TravelPoint& point, const engine::GameObject* here);
    [[nodiscard]] static bool PlaceToFight();
    // Where the phone's button of the first other place with enemies in reach of its own
    // launcher sits on screen; false when there is none.
    [[nodiscard]] static bool MapButtonToFight(engine::Vec2& screen);
    // The launcher a trip to the point leads to: one among the place's things, else one that
    // stands near the end of the drive there; null when there is none.
    [[nodiscard]] static const Ptyr* LauncherOf(const TravelPoint& point);

    // The enemy to shoot next (nearest alive), or null; the point to aim at on it.
    engine::GameObject* PickTarget();
    // A drone close enough to be shot down before it arrives (the nearest but the unreachable
    // one), or null.
    [[nodiscard]] static engine::GameObject* ThreateningDrone(const engine::GameObject* unreachable);
    engine::Vec3 AimPoint(engine::GameObject& target) const;
    // How far the view must turn to look at the point.
    [[nodiscard]] static Aim AimError(const engine::Transform& view, engine::Vec3 point);
    // Drags the look finger to turn the view by the error, through the learnt pixels per degree.
    void Look(Aim error, float yawGain, float pitchGain);
    void LiftLook();
    // In the scope with the gyro setting on: aims by turning the device instead of dragging,
    // and true; false where the drag has to do it.
    bool Turn(Aim error);
    void Act();
    void Stick(engine::Vec2 direction);
    void LiftStick();
    // Presses a shown button this frame and lets go next frame; false if it is hidden or busy.
    bool Tap(const char* control);
    bool TapAt(engine::Vec2 screen);
    // The controller's ways of doing the same: the stick deflection that drags the view by the
    // step this frame; the button bound to a control; a press of A on a control reached by the
    // d-pad (true once pressed; false while the focus is still on its way).
    [[nodiscard]] engine::Vec2 PadLookStick(engine::Vec2 step) const;
    bool PadTap(const char* control);
    bool FocusTap(engine::GameObject* target);
    void PadPress(int button);
    void PadRelease();
    [[nodiscard]] static bool Shown(const char* control);
    [[nodiscard]] static bool InScope();
    // Whether a launched rocket of that side (a tank's, or the player's) is flying.
    [[nodiscard]] static bool RocketInFlight(bool tankBullet, const engine::GameObject* except = nullptr);
    // The player's rocket in flight nearest the point (but the one left out), or null; and its
    // distance from the point, or -1 when none flies.
    [[nodiscard]] static engine::GameObject* NearestRocketObject(engine::Vec3 from, const engine::GameObject* except = nullptr);
    [[nodiscard]] static float NearestRocket(engine::Vec3 from, const engine::GameObject* except = nullptr);
    void Enter(Phase p);

    Mode _mode;
    Input _input = Input::Touch;
    // The controller button held since last frame (a PadButton), or -1.
    int _padHeld = -1;
    engine::Vec2 _padStick, _padLook;
    Phase _phase = Phase::Menu;
    float _phaseTime = 0;
    float _dt = 0;
    // Fingers: the stick's, the look area's, and one for the buttons.
    bool _stickDown = false;
    bool _lookDown = false;
    engine::Vec2 _lookBase, _lookAt;
    int _lookFrames = 0;
    const char* _pressed = nullptr;
    engine::Vec2 _pressedAt;
    int _steady = 0;
    engine::Ref<engine::GameObject> _target;
    // The drone the rocket in flight was fired at, if it was.
    engine::Ref<engine::GameObject> _drone;
    // A drone aimed at too long without a launch, and how long the present one has been aimed at.
    engine::Ref<engine::GameObject> _unreachableDrone;
    float _droneTime = 0;
    // A rocket that went past the drone it was fired at: it flies on, and is not waited for.
    engine::Ref<engine::GameObject> _strayRocket;
    bool _fired = false;
    bool _returnFireSeen = false;
    // The device is turning (its last reading was not zero), and a turn was sent this frame.
    bool _turning = false;
    bool _turned = false;
    // The actions of the map's tutorial rows; the hint being followed, and when it appeared
    // (seconds of the phase).
    std::vector<const TutorialAction*> _tutorialRows;
    std::string _hint;
    float _hintTime = 0;
    // Where the tutorial's launcher is to be set down.
    engine::Vec3 _putPoint;
};

}  // namespace app
