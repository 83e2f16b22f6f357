#pragma once

#include "game/Scripts/Player/camera_controller.h"
#include "game/Scripts/Player/i_useable.h"
#include "game/Scripts/Player/player.h"
#include "game/Scripts/Ptyr/rocket.h"
#include "game/TAP/i_tap.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/math/ray.h"
#include "engine/physics/physics_types.h"
#include "engine/render/camera.h"

#include <memory>
#include <string_view>

// The guided-missile launcher the player carries, sets down and operates. Seated, the operator
// looks around with the own view or leans into the scope, launches with "Fire" and flies the
// rocket by keeping the crosshair on the target; after each shot the next "Fire" reloads. The
// launcher's animations sequence it all: the code plays named states and the clips' events
// call the public entry points back.
class Ptyr : public engine::Component, public IUseable, public ITAP {
public:
    // The crosshair ray's reach; a rocket steers to the point this far ahead when it meets nothing.
    static constexpr float kAimDistance = 1000;
    // The thrown tube's mass and its sideways speed.
    static constexpr float kTubeMass = 30;
    static constexpr float kTubeThrowSpeed = 5;
    // The recoil shake's strength, degrees per step.
    static constexpr float kRecoil = 20;

    // States "PlayerEnter", "PlayerEnterFocus", "PlayerExit", "PlayerExitFocus"; the bool
    // "isReloading" drives the reload animation.
    engine::Ref<engine::Animator> animator;
    // Its object is active only in the scope view; its position and forward axis aim the rocket.
    engine::Ref<engine::Camera> cameraScope;
    // The sighting head: the launcher's aim; its sensitivity carries the launcher setting.
    engine::Ref<CameraController> bodyController;
    // The seat; its first child gives the operator's body rotation while the launcher holds the
    // operator's view.
    engine::Ref<engine::Transform> usePosition;
    // The operator; a player set in the scene is seated at start.
    engine::Ref<Player> controller;
    // Layers the crosshair ray can hit.
    engine::LayerMask targetMask{0};
    // The spent tube is thrown off; a new one goes in.
    std::shared_ptr<engine::AudioClip> outAmo;
    std::shared_ptr<engine::AudioClip> inAmo;

    // At creation the rocket resting in the tube, after a launch the rocket last fired.
    [[nodiscard]] Rocket* rocket() const;
    // Ignores an absent rocket; otherwise also stops contacts between it and the launcher.
    void set_rocket(Rocket* value);
    // The operator looks through the scope.
    [[nodiscard]] bool focus() const { return _focus; }
    void set_focus(bool value) { _focus = value; }

    // Seats the player and plays the entering animation.
    void OnUse(Player* player) override;
    // Entry points for the launcher's animation events.
    void PlayerEntered();
    void ReloadStarted();
    // Throws the spent tube off and shows the empty mount.
    void DropAmmo();
    void OnInAmo();
    void ReloadEnded();
    // Ready to launch again without the reload animation.
    void InstantlyReload();
    // Starts the eyelid blink behind which the view switches.
    void Blink();
    // Lets the operator go (also when the operator dies).
    void StopUse();
    // While carried, the sighting head eases back to its rest rotation.
    void OnTake() override;
    void OnPut() override;

    void OnCreate() override;
    void OnStart() override;
    void OnDeactivate() override;
    void OnFrame() override;

    // What the scope's crosshair is on (the hit body's object), or nothing.
    [[nodiscard]] engine::GameObject* InSight() const;

    static void Register(engine::TypeBuilder<Ptyr>& t);

private:
    // The ray through the crosshair, and whether it hits something within kAimDistance.
    bool SightRay(engine::Ray& ray, engine::RaycastHit& hit) const;
    void ControlRocket();
    void Fire();
    void Reload();
    void PlayAnimation(std::string_view name);
    void SetCamera(bool value);
    void BlinkOnClose();
    [[nodiscard]] bool isReloading() const;
    void set_isReloading(bool value);
    // Shows or hides the image of a control.
    static void ShowButton(std::string_view id, bool shown);

    engine::Ref<Rocket> _rocket;
    bool _focus = false;
    bool used = false;
    bool recharge = false;
    // The rocket resting in the tube: the template of every launch; its parent is the tube.
    engine::Ref<Rocket> nextRocket;
};
