#pragma once

#include "game/Scripts/Ptyr/bomb.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/data/registry.h"
#include "engine/math/vec3.h"
#include "engine/render/particle_effect.h"

#include <memory>

// The guided missile: a bomb that, once fired, flies at a constant speed along its nose and
// turns the nose toward its steering point while that point lies within a cone ahead. Before
// it is fired it rests, kinematic, in a launcher's tube or on a tank and does nothing.
class Rocket : public Bomb {
public:
    // The steering point is followed only inside this half-angle about the heading, degrees.
    static constexpr float kSteerConeDegrees = 45;
    // A rocket farther than this from the world origin is removed without a blast.
    static constexpr float kRange = 5000;

    // Units per second, for the whole flight.
    float speed = 10;
    // Share of the remaining turn taken per second.
    float rotationSpeed = 5;
    std::shared_ptr<engine::AudioClip> fireClip;
    // The motor in flight: a loop that starts flightDelay seconds after the launch, as the
    // launch's roar settles, positional on the rocket (heard from flightMinDistance to
    // flightMaxDistance metres) and gone with it. None: a silent flight.
    std::shared_ptr<engine::AudioClip> flightClip;
    float flightDelay = 0.3f;
    float flightMinDistance = 20;
    float flightMaxDistance = 1500;
    // Motor flame and trail carried along with the rocket; inactive until the launch.
    engine::Ref<engine::ParticleEffect> fireEffect;

    // The world point the rocket steers to; its owner may move it at any time.
    [[nodiscard]] engine::Vec3 focus() const { return _focus; }
    void set_focus(engine::Vec3 value) { _focus = value; }

    // Leaves the parent, shows the launch flash, starts the trail and the sound, and hands the
    // body to the physics: from now on it flies and a contact sets it off.
    void Fire();

    void OnPhysicsStep() override;

    static void Register(engine::TypeBuilder<Rocket>& t);

private:
    engine::Routine Flight();

    engine::Vec3 _focus;
};
