/*
 * Checks how LayeredMusic drives extra audio sources alongside a main music track, and how
 * MusicDucking lowers the music group under a voice. The fixture starts the track and steps one
 * frame, so the tests begin with the layers already set up. A test then raises a game event, moves
 * an object or changes a source, steps time forward and compares the gains with values worked out
 * from the rates the constructor set.
 */
#include "tests/game/game_fixture.h"

#include "game/Scripts/Enemy/tank_enemy.h"
#include "game/Scripts/fpv.h"
#include "game/Scripts/layered_music.h"
#include "game/Scripts/music_ducking.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/runtime/runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using engine::AudioSource;

std::shared_ptr<engine::AudioClip> Tone(float seconds, const char* name) {
    constexpr int kRate = 8000;
    return engine::AudioClip::FromSamples(std::vector<int16_t>(static_cast<size_t>(seconds * kRate), 800), 1, kRate, name);
}

// A battle track with two layers over a headless runtime (silent output, voices still advance).
class LayeredMusicTest : public game_testing::GameFixture {
protected:
    LayeredMusicTest() {
        UseContent({});
        engine::Runtime::Install(*engine, {});
        Make("Ears")->AddComponent<engine::AudioListener>();
        engine::GameObject* music = Make("MapMusic");
        main = music->AddComponent<AudioSource>();
        main->outputGroup = engine::AudioGroup::Music;
        main->loop = true;
        main->volume = 0.7f;
        main->clip = track;
        // The layer sources get no volume, loop flag or Play call here, so when a test finds them
        // looping at the track's volume, LayeredMusic did it.
        for (int i = 0; i < 2; ++i) {
            AudioSource* s = Make(i == 0 ? "Drive" : "Danger", music)->AddComponent<AudioSource>();
            s->outputGroup = engine::AudioGroup::Music;
            s->clip = Tone(6, "layer");
            layerSources.push_back(s);
        }
        layered = music->AddComponent<LayeredMusic>();
        layered->main = main;
        layered->track = track;
        // Each entry holds a source, its gain at swell 0 and its gain at swell 1. With a rise of
        // 0.5 and a fall of 0.1 per second, the full swell takes 2 s to reach and 10 s to lose.
        layered->layers = {{layerSources[0], 0.3f, 0.9f}, {layerSources[1], 0, 0.8f}};
        layered->rise = 0.5f;
        layered->fall = 0.1f;
        layered->answerSeconds = 14;
        layered->droneDistance = 150;
        main->Play();
        Step();
    }

    // Whole frames of the fixture's length.
    void Seconds(float s) { Step(static_cast<int>(s / kFrame + 0.5f)); }

    // One swell sets both gains: at 0.5 the first layer should be at 0.3 + 0.6 * 0.5 = 0.6 and the
    // second at 0.4.
    void Expect(float swell) {
        EXPECT_NEAR(layered->swell(), swell, 0.02f);
        EXPECT_NEAR(layerSources[0]->mixGain, 0.3f + 0.6f * swell, 0.02f);
        EXPECT_NEAR(layerSources[1]->mixGain, 0.8f * swell, 0.02f);
    }

    std::shared_ptr<engine::AudioClip> track = Tone(6, "battle");
    AudioSource* main = nullptr;
    std::vector<AudioSource*> layerSources;
    LayeredMusic* layered = nullptr;
};

TEST_F(LayeredMusicTest, LayersPlayInTimeWithTheTrackAtItsVolumeAndOnlyWithIt) {
    Seconds(1.5f);
    for (AudioSource* s : layerSources) {
        EXPECT_TRUE(s->isPlaying());
        EXPECT_TRUE(s->loop);
        EXPECT_NEAR(s->time(), main->time(), 0.05f);
        EXPECT_FLOAT_EQ(s->volume, main->volume);
    }
    // The music setting moves the track's volume; the layers follow it, their swell stays.
    main->volume = 0.2f;
    Step();
    EXPECT_FLOAT_EQ(layerSources[0]->volume, 0.2f);
    EXPECT_FLOAT_EQ(layerSources[0]->mixGain, 0.3f);
    EXPECT_FLOAT_EQ(main->volume, 0.2f);
    // A layer that slipped is put back in step.
    layerSources[1]->set_time(main->time() + 1.0f);
    Step();
    EXPECT_NEAR(layerSources[1]->time(), main->time(), 0.05f);
    // Another track (the menu's over the pause) has no layers.
    main->clip = Tone(3, "menu");
    main->Play();
    Step();
    for (AudioSource* s : layerSources) EXPECT_FALSE(s->isPlaying());
}

TEST_F(LayeredMusicTest, ATankAnsweringSwellsTheLayersWhichCalmDownAfter) {
    Expect(0);
    TankEnemy* tank = Make("Tank")->AddComponent<TankEnemy>();
    TankEnemy::onAnswer.Invoke(*tank);
    Seconds(1);
    Expect(0.5f);
    Seconds(1.2f);
    Expect(1);
    // The danger holds while the answer lasts, then fades at the fall rate.
    Seconds(11.5f);
    Expect(1);
    // The 0.3 completes the 14 s of the answer (1 + 1.2 + 11.5 + 0.3); the 5 s after it lose 5 *
    // 0.1 = 0.5 of the swell.
    Seconds(0.3f + 5);
    Expect(0.5f);
    Seconds(6);
    Expect(0);
    // The main track is never touched by the swell.
    EXPECT_FLOAT_EQ(main->mixGain, 1);
    EXPECT_FLOAT_EQ(main->volume, 0.7f);
}

TEST_F(LayeredMusicTest, ADroneIsDangerOnlyWhileItIsNear) {
    engine::GameObject* drone = Make("Drone");
    // About 401 from the origin, beyond the droneDistance of 150; the later move to z 100 brings
    // it to about 104.
    drone->transform()->set_position({0, 30, 400});
    FPV* fpv = drone->AddComponent<FPV>();
    fpv->speed = 1;
    fpv->propellerSpeed = 1;
    FPV::onArrive.Invoke(*fpv);
    Seconds(2);
    Expect(0);
    drone->transform()->set_position({0, 30, 100});
    Seconds(2.1f);
    Expect(1);
    engine::Destroy(drone);
    // No hold applies as it does after a tank's answer: the fade starts once the drone is gone, so
    // 10 s at 0.1 are enough.
    Seconds(10.1f);
    Expect(0);
}

TEST_F(LayeredMusicTest, AVoiceDucksTheMusicApartFromItsVolumeSettingAndItComesBack) {
    auto* ducking = Make("Sound")->AddComponent<MusicDucking>();
    ducking->ducked = 0.4f;
    ducking->attack = 0.1f;
    ducking->release = 0.5f;
    engine::AudioSystem::SetGroupVolume(engine::AudioGroup::Music, 0.6f);
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(engine::AudioSystem::groupDuck(engine::AudioGroup::Music), 1);

    AudioSource* voice = Make("Callout")->AddComponent<AudioSource>();
    voice->outputGroup = engine::AudioGroup::Voice;
    voice->clip = Tone(1, "callout");
    voice->Play();
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(engine::AudioSystem::groupDuck(engine::AudioGroup::Music), 0.4f);
    EXPECT_FLOAT_EQ(engine::AudioSystem::groupVolume(engine::AudioGroup::Music), 0.6f);
    const engine::AudioMixer& mixer = engine::AudioSystem::Current()->mixer();
    // Source volume, group volume and duck multiply: 0.7 * 0.6 * 0.4 = 0.168, and 0.42 once the
    // duck is released.
    EXPECT_NEAR(mixer.effectiveGain(main->voice()), 0.7f * 0.6f * 0.4f, 1e-4f);

    Seconds(1.0f);
    EXPECT_FALSE(voice->isPlaying());
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(engine::AudioSystem::groupDuck(engine::AudioGroup::Music), 1);
    EXPECT_NEAR(mixer.effectiveGain(main->voice()), 0.7f * 0.6f, 1e-4f);
    // The group volume is set through a static call, so the test puts it back to full itself. A
    // failed EXPECT does not end the test, so this line is still reached.
    engine::AudioSystem::SetGroupVolume(engine::AudioGroup::Music, 1);
}

}  // namespace
