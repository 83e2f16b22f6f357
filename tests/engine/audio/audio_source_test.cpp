// Audio sources on objects, played through the engine's frame with virtual (Null) voices.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_registration.h"
#include "engine/core/instantiate.h"
#include "tests/support/engine_fixture.h"

#include <vector>

namespace engine {
namespace {

// Sources are tested as components: each test changes the object or component, steps the engine,
// and then looks at the source or at the mixer beneath it. Stepping matters because moves, volume
// changes and listener changes are expected to reach the voices by the next frame.
class AudioSourceTest : public testing_support::EngineFixture {
protected:
    static std::shared_ptr<AudioClip> Clip(float seconds) {
        return AudioClip::FromSamples(std::vector<int16_t>(static_cast<std::size_t>(seconds * 1000)), 1, 1000);
    }

    // The source sits on a new object of its own, optionally under a parent, and stays silent
    // until Play is called.
    AudioSource* MakeSource(const std::string& name, float seconds, GameObject* parent = nullptr) {
        auto* s = Make(name, parent)->AddComponent<AudioSource>();
        s->clip = Clip(seconds);
        return s;
    }

    // Installed with eight voices after the base fixture has set up the engine, since it needs
    // that engine. The voice limit is what the crowding test below runs into.
    AudioSystem* audio = AudioSystem::Install(*engine, AudioMode::Null, 8);
};

TEST_F(AudioSourceTest, OneShotAdvancesWithRealTimeAndReportsItsEnd) {
    AudioSource* s = MakeSource("shot", 0.5f);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // A stopped clock does not stop sound: only the master pause does.
    engine->set_timeScale(0);
    StepSeconds(0.25f, 0.05f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
    // Together with the first 0.25 s this makes 0.55 s, just past the end of the half-second clip.
    StepSeconds(0.3f, 0.05f);
    EXPECT_FALSE(s->isPlaying());
    // Once the sound has ended, time() returns to zero instead of staying at the clip's length.
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    EXPECT_EQ(audio->mixer().activeVoices(), 0);
}

TEST_F(AudioSourceTest, LoopSetAfterPlayKeepsTheVoiceGoing) {
    AudioSource* s = MakeSource("hum", 0.2f);
    s->Play();
    // The field is changed on a source that is already playing, so a later frame has to pass it on
    // to the voice. Otherwise the 0.2 s clip would end long before the second is over.
    s->loop = true;
    StepSeconds(1.0f, 0.05f);
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PositionalSourceFollowsItsObjectAndTheListenerFollowsItsCamera) {
    GameObject* car = Make("car");
    AudioSource* s = MakeSource("motor", 5.0f, car);
    s->spatialBlend = 1;
    s->minDistance = 1;
    s->maxDistance = 10;
    car->transform()->set_position({3, 0, 0});
    s->Play();
    // No frame has run yet, so Play itself must give the voice the object's current position.
    EXPECT_EQ(audio->mixer().voicePosition(s->voice()), Vec3(3, 0, 0));

    car->transform()->set_position({3, 0, 8});
    Step();
    EXPECT_EQ(audio->mixer().voicePosition(s->voice()), Vec3(3, 0, 8));

    // No listener: the origin. A listener on the camera moves the hearing point with it, and the
    // gain with the distance.
    EXPECT_EQ(audio->listenerPosition(), Vec3::zero());
    // From the origin the source is about 8.5 units away, giving a gain near 0.12. With the
    // listener at (3, 0, 7) the distance is 1, the minimum, so the gain rises to 1.
    const float far = audio->mixer().effectiveGain(s->voice());
    GameObject* camera = Make("camera");
    camera->AddComponent<AudioListener>();
    camera->transform()->set_position({3, 0, 7});
    Step();
    EXPECT_EQ(audio->listenerPosition(), Vec3(3, 0, 7));
    EXPECT_GT(audio->mixer().effectiveGain(s->voice()), far);

    // The most recently activated listener is heard; when it goes, the previous one again.
    GameObject* scope = Make("scope");
    scope->transform()->set_position({0, 5, 0});
    scope->AddComponent<AudioListener>();
    Step();
    EXPECT_EQ(audio->listenerPosition(), Vec3(0, 5, 0));
    scope->SetActive(false);
    Step();
    EXPECT_EQ(audio->listenerPosition(), Vec3(3, 0, 7));
}

TEST_F(AudioSourceTest, MasterPauseHoldsEverySourceIncludingThoseStartedDuringIt) {
    AudioSource* early = MakeSource("early", 1.0f);
    AudioSource* late = MakeSource("late", 1.0f);
    early->Play();
    StepSeconds(0.2f, 0.05f);
    AudioSystem::SetPaused(true);
    EXPECT_TRUE(AudioSystem::paused());
    late->Play();
    // Two seconds is twice the length of either clip, so both would be finished if paused time
    // still counted.
    StepSeconds(2.0f, 0.05f);
    EXPECT_TRUE(early->isPlaying());
    EXPECT_TRUE(late->isPlaying());
    EXPECT_NEAR(early->time(), 0.2f, 1e-4f);
    EXPECT_FLOAT_EQ(late->time(), 0.0f);

    AudioSystem::SetPaused(false);
    StepSeconds(0.3f, 0.05f);
    EXPECT_NEAR(early->time(), 0.5f, 1e-4f);
    EXPECT_NEAR(late->time(), 0.3f, 1e-4f);
}

TEST_F(AudioSourceTest, DeactivatingDisablingOrDestroyingStopsTheSource) {
    GameObject* drone = Make("drone");
    AudioSource* attached = MakeSource("hum", 5.0f, drone);
    // This source is on the drone itself while the other is on a child, so one SetActive call must
    // silence both its own object and those below it.
    AudioSource* own = drone->AddComponent<AudioSource>();
    own->clip = Clip(5.0f);
    AudioSource* disabled = MakeSource("disabled", 5.0f);
    AudioSource* destroyed = MakeSource("destroyed", 5.0f);
    for (AudioSource* s : {attached, own, disabled, destroyed}) s->Play();
    Step();

    drone->SetActive(false);
    disabled->set_enabled(false);
    Destroy(destroyed->gameObject());
    // After this step the destroyed source is not touched again, as its object may be gone. Its
    // voice is covered by the count of active voices instead.
    Step();
    EXPECT_FALSE(attached->isPlaying());
    EXPECT_FALSE(own->isPlaying());
    EXPECT_FALSE(disabled->isPlaying());
    EXPECT_EQ(audio->mixer().activeVoices(), 0);

    // An inactive source refuses to play.
    own->Play();
    EXPECT_FALSE(own->isPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "inactive"));
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysAtEachActivationAndCopiesStartSilent) {
    // Created inactive, so that the clip and playOnAwake can be set before the first activation
    // takes place.
    GameObject* music = Make("music", nullptr, false);
    AudioSource* s = music->AddComponent<AudioSource>();
    s->clip = Clip(3.0f);
    s->playOnAwake = true;
    EXPECT_FALSE(s->isPlaying());
    music->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    music->SetActive(false);
    music->SetActive(true);
    EXPECT_TRUE(s->isPlaying());

    // Copies go through the registered fields.
    RegisterAudioTypes();
    // Switched off before copying: otherwise the copy could start through its own activation, and
    // the test could not tell whether the playing state had been carried over.
    s->playOnAwake = false;
    GameObject* copy = Instantiate(*music, Vec3{}, Quat::identity(), nullptr);
    AudioSource* c = copy->GetComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->clip, s->clip);
    EXPECT_FALSE(c->isPlaying());
    c->Play();
    // Stopping the copy must end only its own voice, so the original is checked afterwards.
    c->Stop();
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, GroupAndMasterVolumesAreSetByName) {
    // Declared ahead of the call near the end of the test that uses an unknown group name.
    ExpectError("no output group 'Sfx'");
    AudioSystem::SetGroupVolume("Music", 0.25f);
    AudioSystem::SetVolume(0.5f);
    EXPECT_FLOAT_EQ(AudioSystem::groupVolume(AudioGroup::Music), 0.25f);
    EXPECT_FLOAT_EQ(AudioSystem::groupVolume(AudioGroup::Effect), 1.0f);
    EXPECT_FLOAT_EQ(AudioSystem::volume(), 0.5f);

    AudioSource* s = MakeSource("song", 5.0f);
    s->outputGroup = AudioGroup::Music;
    s->volume = 0.8f;
    s->Play();
    // 0.8 times the group's 0.25 is 0.2. The master volume of 0.5 is not part of effectiveGain;
    // with it the value would be 0.1.
    EXPECT_FLOAT_EQ(audio->mixer().effectiveGain(s->voice()), 0.2f);
    s->volume = 0.4f;
    Step();
    // After a frame the new volume has reached the playing voice: 0.4 times 0.25 is 0.1.
    EXPECT_FLOAT_EQ(audio->mixer().effectiveGain(s->voice()), 0.1f);

    AudioSystem::SetGroupVolume("Sfx", 0.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Sfx"));
    EXPECT_EQ(AudioGroupFromName("Voice"), AudioGroup::Voice);
    EXPECT_STREQ(AudioGroupName(AudioGroup::Effect), "Effect");
}

TEST_F(AudioSourceTest, MoreSourcesThanVoicesDropTheQuietestAndTheRestStillWork) {
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 12; ++i) {
        sources.push_back(MakeSource("s" + std::to_string(i), 2.0f));
        // Twelve sources compete for eight voices. The ninth pushes out the quiet first one; the
        // next three meet equally loud voices, so the oldest of those give way.
        sources.back()->volume = i == 0 ? 0.1f : 1.0f;
        sources.back()->Play();
    }
    Step();
    int playing = 0;
    for (AudioSource* s : sources) playing += s->isPlaying();
    EXPECT_EQ(playing, audio->mixer().capacity());
    // The quiet one went first.
    EXPECT_FALSE(sources[0]->isPlaying());
    EXPECT_TRUE(sources.back()->isPlaying());
    StepSeconds(2.1f, 0.05f);
    EXPECT_EQ(audio->mixer().activeVoices(), 0);
    // The system's own list of playing sources must empty as well, including the sources whose
    // voices were taken from them.
    EXPECT_EQ(audio->playingSources(), 0u);
}

TEST_F(AudioSourceTest, SourcesOutliveTheSystemSafely) {
    AudioSource* s = MakeSource("tail", 5.0f);
    s->Play();
    engine->RemoveModule(audio);
    // Cleared so that nothing later in the test reaches the removed module through this pointer.
    audio = nullptr;
    EXPECT_EQ(AudioSystem::Current(), nullptr);
    EXPECT_FALSE(s->isPlaying());
    // With no system installed, Play has to do nothing rather than fail, and the engine must still
    // be able to run a frame.
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    Step();
}

}  // namespace
}  // namespace engine
