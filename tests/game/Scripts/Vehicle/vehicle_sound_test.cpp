/*
 * Checks how a vehicle's engine and turret loops follow its motion, and how an ambient loop takes
 * on its settings. The fixture builds a hull with a child turret, fills in the component's fields
 * and takes one frame, after which the tests can read both sources. Motion is made by moving the
 * transforms by hand, one frame at a time, so speed and turn rate reach the component only as
 * changes between frames. Expected pitch and volume are mostly worked out from the component's own
 * public settings instead of fixed numbers.
 */
#include "tests/game/game_fixture.h"

#include "game/Scripts/Vehicle/vehicle_sound.h"
#include "game/Scripts/ambient_sound.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/asset.h"
#include "engine/math/quat.h"
#include "engine/runtime/runtime.h"

#include <gtest/gtest.h>

namespace {

using engine::Vec3;

// A vehicle with a turret, sounding through the shipped channel templates and clips.
class VehicleSoundTest : public game_testing::GameFixture {
protected:
    VehicleSoundTest() {
        UseContent({});
        engine::Runtime::Install(*engine, {});
        engine::GameObject* hull = Make("Tank");
        turret = Make("Turret", hull)->transform();
        sound = hull->AddComponent<VehicleSound>();
        sound->engineClip = engine::Assets::Load<engine::AudioClip>("Audio/tank_engine_loop");
        sound->turretClip = engine::Assets::Load<engine::AudioClip>("Audio/turret_whine_loop");
        sound->turret = turret;
        // A round top speed keeps the expected efforts easy to read: 5 m/s is 0.5 and 10 m/s is 1.
        sound->fullSpeed = 10;
        // The clips, turret and top speed have to be set before this first frame, because the
        // tests read the sources without stepping again.
        Step();
    }

    // Drives the hull along x at `speed` m/s for `seconds`.
    void Drive(float speed, float seconds) {
        // At speed 0 the frames still run, which is how a test lets the sound settle back to idle.
        for (float t = 0; t < seconds; t += kFrame) {
            engine::Transform* hull = sound->transform();
            hull->set_position(hull->position() + Vec3{speed * kFrame, 0, 0});
            Step();
        }
    }
    void Traverse(float degreesPerSecond, float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            // Multiplying on the right turns the turret about its own y axis, and the hull's
            // rotation is left alone.
            turret->set_localRotation(turret->localRotation() * engine::Quat::Euler(0, degreesPerSecond * kFrame, 0));
            Step();
        }
    }

    engine::Transform* turret = nullptr;
    VehicleSound* sound = nullptr;
};

TEST_F(VehicleSoundTest, BothLoopsArePositionalOnTheVehicleWithTheirDistances) {
    for (engine::AudioSource* s : {sound->engineSource(), sound->turretSource()}) {
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->loop);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(s->spatialBlend, 1);
        EXPECT_EQ(s->outputGroup, engine::AudioGroup::Effect);
        EXPECT_EQ(s->transform()->parent(), sound->transform());
        EXPECT_EQ(s->minDistance, sound->minDistance);
        EXPECT_EQ(s->maxDistance, sound->maxDistance);
    }
    // At rest and with a still turret: the idle engine, no whine.
    EXPECT_FLOAT_EQ(sound->engineSource()->pitch, sound->idlePitch);
    EXPECT_FLOAT_EQ(sound->engineSource()->volume, sound->idleVolume);
    EXPECT_FLOAT_EQ(sound->turretSource()->volume, 0);
}

TEST_F(VehicleSoundTest, TheEngineClimbsWithTheSpeedAndSettlesBackAtRest) {
    engine::AudioSource* engineSound = sound->engineSource();
    ASSERT_NE(engineSound, nullptr);
    struct Case {
        float speed;
        float effort;
    };
    // The cases share one vehicle and run in order, each starting from the effort the last one
    // left. 30 m/s is three times the top speed and must still give 1, and the closing 0 brings
    // the engine back to rest for the spooling check below.
    for (const Case& c : {Case{10, 1}, Case{5, 0.5f}, Case{30, 1}, Case{0, 0}}) {
        Drive(c.speed, 4);
        EXPECT_NEAR(sound->effort(), c.effort, 0.01f) << c.speed;
        // Pitch and volume both run in a straight line from idle to full, so 5 m/s lands halfway
        // between the two.
        EXPECT_NEAR(engineSound->pitch, sound->idlePitch + (sound->fullPitch - sound->idlePitch) * c.effort, 0.01f) << c.speed;
        EXPECT_NEAR(engineSound->volume, sound->idleVolume + (sound->fullVolume - sound->idleVolume) * c.effort, 0.01f)
            << c.speed;
    }
    // It spools rather than jumps: a quarter second after pulling away it is well short of full.
    Drive(10, 0.25f);
    EXPECT_GT(sound->effort(), 0.2f);
    EXPECT_LT(sound->effort(), 0.8f);
}

TEST_F(VehicleSoundTest, TheTurretWhinesOnlyWhileItTurns) {
    Traverse(sound->turretFullRate, 2);
    EXPECT_NEAR(sound->turretSource()->volume, sound->turretVolume, 0.02f);
    // Volume is proportional to the turn rate: half the full rate gives half of turretVolume once
    // it has settled.
    Traverse(sound->turretFullRate / 2, 3);
    EXPECT_NEAR(sound->turretSource()->volume, sound->turretVolume / 2, 0.02f);
    Traverse(0, 3);
    EXPECT_NEAR(sound->turretSource()->volume, 0, 0.01f);
    // Driving is not traversing.
    Drive(10, 2);
    EXPECT_NEAR(sound->turretSource()->volume, 0, 0.01f);
}

TEST_F(VehicleSoundTest, WithoutATurretOnlyTheEngineSounds) {
    engine::GameObject* carrier = Make("Carrier");
    auto* plain = carrier->AddComponent<VehicleSound>();
    plain->engineClip = sound->engineClip;
    // The whine clip is given on purpose, so the absent turret source can only come from the
    // turret left unset.
    plain->turretClip = sound->turretClip;
    Step();
    EXPECT_NE(plain->engineSource(), nullptr);
    EXPECT_EQ(plain->turretSource(), nullptr);
}

TEST_F(VehicleSoundTest, AnAmbientLoopPlaysAtItsPlaceWithItsDistancesAndPitch) {
    engine::GameObject* far = Make("Distant Battle");
    far->transform()->set_position({300, 40, 1500});
    auto* ambience = far->AddComponent<AmbientSound>();
    ambience->clip = engine::Assets::Load<engine::AudioClip>("Audio/distant_battle_loop");
    ambience->volume = 0.5f;
    ambience->pitch = 0.9f;
    ambience->minDistance = 700;
    ambience->maxDistance = 4000;
    Step();
    engine::AudioSource* s = ambience->source();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->loop);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->spatialBlend, 1);
    EXPECT_EQ(s->transform()->parent(), far->transform());
    // Exact comparison is meant here: the values are handed to the source as they are, with no
    // scaling or smoothing.
    EXPECT_EQ(s->volume, 0.5f);
    EXPECT_EQ(s->pitch, 0.9f);
    EXPECT_EQ(s->minDistance, 700);
    EXPECT_EQ(s->maxDistance, 4000);
}

}  // namespace
