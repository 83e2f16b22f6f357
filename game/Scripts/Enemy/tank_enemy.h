#pragma once

#include "game/Scripts/Enemy/enemy.h"
#include "game/Scripts/look_at.h"
#include "game/Scripts/Ptyr/rocket.h"

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"

// An enemy unit that shoots back. A rocket passing it (reported by a trigger volume around it)
// makes it turn its turret to the player and, ten seconds later, launch a copy of the rocket
// resting on its turret at the point where the player stands at that moment. One firing
// sequence runs at a time; two seconds after the launch the turret watches what it watched
// before.
class TankEnemy : public Enemy {
public:
    // Starts a firing sequence at `target` that launches after `delay` seconds of scaled time,
    // unless one is running already (the request is dropped, not queued).
    void FireTo(engine::Transform* target, float delay);
    // Entry point for a trigger volume: any object carrying a rocket makes the tank fire at the
    // player after 10 s.
    void OnRocket(engine::Transform* transform);

    // Raised as a tank starts a firing sequence, the launch still `delay` seconds away: the HUD
    // warns the player from here, in time to get up and take cover.
    static inline engine::Action<TankEnemy&> onAnswer;

    // A firing sequence is running.
    [[nodiscard]] bool firing() const { return isFire; }

    // While held (the first-run tutorial), no tank answers a passing rocket: a player still
    // learning the launcher is never shot at. Sequences already running go on. Every battlefield
    // sets it at its tutorial's start or end, so a scene left mid-tutorial cannot leak it.
    static void HoldFire(bool hold);
    [[nodiscard]] static bool fireHeld();

    void OnDeactivate() override;
    void OnBecameVisible() override;

    static void Register(engine::TypeBuilder<TankEnemy>& t);

private:
    engine::Routine FireSequence(engine::Ref<engine::Transform> target, float delay);
    // Ends the sequence: the turret gets its earlier target back.
    void EndSequence();

    engine::Ref<LookAt> lookAt;
    // The rocket resting on the turret; every launch fires a copy of it.
    engine::Ref<Rocket> bullet;
    engine::Signal<> onBecameVisible;
    // Raised when a firing sequence starts.
    engine::Signal<> onFile;
    bool isFire = false;

    engine::Ref<engine::Transform> _earlierTarget;
    engine::RoutineHandle _sequence;
};
