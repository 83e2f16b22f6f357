#pragma once

#include "game/Scripts/Spawner/i_spawned.h"
#include "game/Scripts/audio.h"

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/math/vec3.h"
#include "engine/physics/rigid_body.h"

#include <vector>

// The enemy kamikaze drone. Spawned with the player as its spawn point, it calls out, starts a
// motor hum that follows it and lights the "DronIcon" warning; then it dives at a point placed
// once where the player stood (as soon as the player is not riding a car), tilting forward with
// its horizontal speed. It never explodes by itself: the blast at contact belongs to the Bomb
// of its template. Its end switches the warning off and removes its marker.
class FPV : public engine::Component, public ISpawned {
public:
    // Share of the remaining distance covered per second at full propeller speed; must be
    // positive (it also divides the tilt).
    float speed = 0;
    // Moves through the rigid body's position move instead of the transform.
    bool rigidbodyMove = false;
    // Turning rate toward the flight attitude, per second at full propeller speed.
    float rotationSpeed = 0;
    // Degrees of forward tilt per unit moved horizontally in one physics step, divided by speed.
    float rotationRatio = 0;
    // Degrees each propeller turns per physics step at full speed; must be positive.
    float propellerSpeed = 0;
    // Largest forward tilt, degrees.
    float maxAngle = 60;
    // The present propeller speed.
    float currentPropellerSpeed = 0;
    // The marker the drone flies at; a child in the template, detached at start.
    engine::Ref<engine::Transform> target;
    std::vector<engine::Ref<engine::Transform>> propellers;
    // The looping motor hum and the arrival call-out.
    Audio::Clip clip;
    Audio::Clip spawnClip;
    // The hum's pitch climbs from 1 to divePitch as the drone's speed reaches diveSpeed (m/s):
    // the motors screaming as it dives.
    float divePitch = 1.5f;
    float diveSpeed = 20;

    // Raised as a drone arrives (its call-out): the music hears of the danger from here.
    static inline engine::Action<FPV&> onArrive;

    // The playing hum; null before the start or without a sound channel.
    [[nodiscard]] engine::AudioSource* hum() const { return _hum.get(); }

    // The motor runs: propellers spin up toward propellerSpeed; false spins them down.
    [[nodiscard]] bool start() const { return _start; }
    void set_start(bool value) { _start = value; }

    // Starts the targeting: the warning goes on, and the marker goes to the spawn point once the
    // player there is not riding a car.
    void OnSpawn(SpawnData data) override;

    void OnStart() override;
    void OnPhysicsStep() override;
    void OnDestroy() override;

    static void Register(engine::TypeBuilder<FPV>& t);

private:
    engine::Routine Targeting(SpawnData data);
    // Set in the data, else looked up among the drone's own components.
    [[nodiscard]] engine::RigidBody* rigidbody();
    // The rotation the drone turns toward for a step that moved it by `moved`.
    [[nodiscard]] engine::Quat Attitude(engine::Vec3 moved, bool tiltable) const;
    static void ShowWarning(bool shown);

    bool _start = false;
    engine::Ref<engine::RigidBody> _rigidbody;
    engine::Vec3 lastPosition;
    bool _badDataReported = false;
    engine::Ref<engine::AudioSource> _hum;
};
