/*
 * Plays clips through the static Audio calls and checks the scene objects that result. Each call
 * copies the template of a channel; Play hands the copy to its caller and leaves it in the scene,
 * while PlayItOnce has it removed after the clip's length plus one second. The tests find
 * one-shots by counting the active sources in the scene. The default channel is static state
 * shared between tests, so the fixture puts it back when each test ends.
 */
#include "tests/game/game_fixture.h"
#include "engine/data/json.h"

#include "game/Scripts/audio.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/data/asset.h"
#include "engine/data/scene_file.h"
#include "engine/platform/content_path.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using engine::AudioGroup;
using engine::AudioSource;
using ClipType = Audio::ClipType;

// The shipped channel templates over a headless runtime (silent output, sources still play).
class AudioTest : public game_testing::GameFixture {
protected:
    AudioTest() {
        UseContent({});
        engine::Runtime::Install(*engine, {});
    }
    // The default channel outlives the fixture. Without this reset a test that leaves it at Effect
    // would break a later one in the same process that expects Voice.
    ~AudioTest() override { Audio::set_defaultType(static_cast<int>(ClipType::Voice)); }

    // Builds a tone in memory, so a test picks its length exactly: 3 seconds at 8000 samples a
    // second is 24000 samples.
    static std::shared_ptr<engine::AudioClip> ClipOf(float seconds) {
        constexpr int kRate = 8000;
        return engine::AudioClip::FromSamples(std::vector<int16_t>(static_cast<size_t>(seconds * kRate), 1000), 1, kRate, "tone");
    }
    // The sound copies in the scene (the templates themselves are inactive).
    static std::vector<AudioSource*> Sounds() { return engine::FindObjectsOfType<AudioSource>(); }

    // Three seconds long, so a one-shot of it lasts 4 seconds; the waits in the tests below are
    // chosen around that number.
    std::shared_ptr<engine::AudioClip> clip = ClipOf(3);
};

TEST_F(AudioTest, TheDefaultChannelReadsBackAsItsNumber) {
    struct Case {
        int written;
        int read;
        AudioGroup group;
    };
    // Numbers outside 0 to 2 are not clamped to the nearest channel: both 7 and -1 read back as 2,
    // the Effect channel.
    for (const Case& c : {Case{0, 0, AudioGroup::Music}, Case{1, 1, AudioGroup::Voice}, Case{2, 2, AudioGroup::Effect},
                          Case{7, 2, AudioGroup::Effect}, Case{-1, 2, AudioGroup::Effect}}) {
        Audio::set_defaultType(c.written);
        EXPECT_EQ(Audio::defaultType(), c.read) << c.written;
        // The overloads without a channel use it.
        AudioSource* copy = Audio::Play(clip);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->outputGroup, c.group) << c.written;
    }
}

TEST_F(AudioTest, TheDefaultChannelIsVoiceAndDataCanSetIt) {
    EXPECT_EQ(Audio::defaultType(), 1);
    // The button's data names a static call and its argument, so invoking onClick has to reach
    // Audio::set_defaultType with 2 and no code in between.
    const auto scene = nlohmann::json::parse(R"({"objects": [{"name": "Menu", "components": [{"type": "Button",
        "onClick": [{"static": "Audio", "call": "set_defaultType", "value": 2}]}]}]})");
    auto roots = engine::SceneFile::Build(scene, "menu");
    ASSERT_EQ(roots.size(), 1u);
    roots[0]->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(Audio::defaultType(), 2);
}

TEST_F(AudioTest, EachChannelPlaysAFreshCopyOfItsTemplate) {
    struct Case {
        ClipType type;
        AudioGroup group;
    };
    // The cast 5 is no declared channel and must fall back to Effect, as the default channel does.
    for (const Case& c : {Case{ClipType::Music, AudioGroup::Music}, Case{ClipType::Voice, AudioGroup::Voice},
                          Case{ClipType::Effect, AudioGroup::Effect}, Case{static_cast<ClipType>(5), AudioGroup::Effect}}) {
        AudioSource* first = Audio::Play(clip, c.type);
        AudioSource* second = Audio::Play(clip, c.type);
        ASSERT_TRUE(first && second);
        EXPECT_NE(first, second);
        for (AudioSource* copy : {first, second}) {
            EXPECT_EQ(copy->outputGroup, c.group);
            EXPECT_EQ(copy->clip, clip);
            EXPECT_TRUE(copy->isPlaying());
            EXPECT_EQ(copy->spatialBlend, 0);
            // Without a transform argument the copy sits in the scene root and is not positional.
            EXPECT_EQ(copy->transform()->parent(), nullptr);
        }
    }
    // A copy from Play belongs to its caller: it stays after its clip has ended.
    StepSeconds(6);
    // Four cases with two calls each make 8 copies. Six seconds is well past the 4 a one-shot
    // would have lived, so nothing has removed them.
    EXPECT_EQ(Sounds().size(), 8u);
}

TEST_F(AudioTest, AOneShotLivesForItsClipAndOneSecondMore) {
    Audio::PlayItOnce(clip, ClipType::Effect);
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_TRUE(Sounds()[0]->isPlaying());
    // The clip's 3 seconds plus one make 4: the copy is still there at 3.9 and gone at 4.1.
    StepSeconds(3.9f);
    EXPECT_EQ(Sounds().size(), 1u);
    StepSeconds(0.2f);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(AudioTest, AnAbsentClipMakesNoOneShotButPlayStillMakesASilentCopy) {
    engine::Transform* at = Make("Speaker")->transform();
    const std::shared_ptr<engine::AudioClip> none;
    Audio::PlayItOnce(none);
    Audio::PlayItOnce(none, ClipType::Effect);
    Audio::PlayItOnce(none, ClipType::Effect, at, 1, 10);
    // This overload separates the place from the parent: the first transform says where, the
    // second, here null, what to hang the copy on. The call above uses one transform for both.
    Audio::PlayItOnce(none, ClipType::Effect, at, nullptr, 1, 10);
    // About one call in fifty plays, so 500 calls would pass the draw some ten times. A single
    // call could miss the absent clip by luck.
    engine::Random::Seed(1);
    for (int i = 0; i < 500; ++i) Audio::PlayRandomItOnce(none);
    EXPECT_TRUE(Sounds().empty());

    AudioSource* silent = Audio::Play(none, ClipType::Effect);
    ASSERT_NE(silent, nullptr);
    EXPECT_FALSE(silent->isPlaying());
    EXPECT_EQ(Sounds().size(), 1u);
}

TEST_F(AudioTest, APositionalSoundFollowsItsParentAndGoesWithIt) {
    engine::GameObject* car = Make("Car");
    car->transform()->set_position({5, 0, 5});
    // The transform becomes the copy's parent, and the two numbers are its minimum and maximum
    // distance.
    AudioSource* motor = Audio::Play(clip, ClipType::Effect, car->transform(), 1, 10);
    ASSERT_NE(motor, nullptr);
    EXPECT_EQ(motor->transform()->parent(), car->transform());
    EXPECT_EQ(motor->spatialBlend, 1);
    EXPECT_EQ(motor->minDistance, 1);
    EXPECT_EQ(motor->maxDistance, 10);
    EXPECT_LT(engine::Vec3::Distance(motor->transform()->position(), {5, 0, 5}), 1e-5f);
    car->transform()->set_position({-3, 0, 0});
    EXPECT_LT(engine::Vec3::Distance(motor->transform()->position(), {-3, 0, 0}), 1e-5f);

    // A raw pointer can't tell that its object is gone; the Ref turns false once the source has
    // been destroyed with the car.
    engine::Ref<AudioSource> heard(motor);
    engine::Destroy(car);
    Step();
    EXPECT_FALSE(heard);
}

TEST_F(AudioTest, AOneShotLeftInTheRootOutlivesTheObjectItStartedAt) {
    engine::GameObject* rocket = Make("Rocket");
    rocket->transform()->set_position({0, 2, 40});
    // With a null parent the rocket only lends its position at the moment of the call, so
    // destroying it right after must not take the sound along.
    Audio::PlayItOnce(clip, ClipType::Effect, rocket->transform(), nullptr, 300, 1000);
    engine::Destroy(rocket);
    Step();
    ASSERT_EQ(Sounds().size(), 1u);
    AudioSource* blast = Sounds()[0];
    EXPECT_EQ(blast->transform()->parent(), nullptr);
    EXPECT_LT(engine::Vec3::Distance(blast->transform()->position(), {0, 2, 40}), 1e-5f);
    EXPECT_EQ(blast->minDistance, 300);
    EXPECT_EQ(blast->maxDistance, 1000);
    EXPECT_EQ(blast->spatialBlend, 1);
    EXPECT_TRUE(blast->isPlaying());
    StepSeconds(4.1f);
    EXPECT_TRUE(Sounds().empty());

    // Under a parent, a one-shot goes with it even before its time is up.
    engine::GameObject* enemy = Make("Enemy");
    Audio::PlayItOnce(clip, ClipType::Effect, enemy->transform(), 25, 800);
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(Sounds()[0]->transform()->parent(), enemy->transform());
    // The enemy goes long before the 4 seconds are over, so only its destruction can explain the
    // missing sound.
    engine::Destroy(enemy);
    Step();
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(AudioTest, ARandomOneShotPlaysAboutOneCallInFifty) {
    // The fixed seed makes the count repeatable. 5000 calls at one in fifty give about 100, and
    // the bounds of 60 and 140 leave roughly four standard deviations on either side.
    engine::Random::Seed(7);
    const std::shared_ptr<engine::AudioClip> blip = ClipOf(0.1f);
    constexpr int kCalls = 5000;
    for (int i = 0; i < kCalls; ++i) Audio::PlayRandomItOnce(blip);
    // Counted before any frame runs, so no copy has had time to expire.
    const size_t played = Sounds().size();
    EXPECT_GT(played, 60u);
    EXPECT_LT(played, 140u);
    // No channel is passed, so these copies use the default one, Voice.
    for (AudioSource* copy : Sounds()) EXPECT_EQ(copy->outputGroup, AudioGroup::Voice);
}

TEST_F(AudioTest, ADestroyedTemplateIsLoadedAgain) {
    // Played once first, so that the channel's template is already loaded when it is destroyed
    // below.
    ASSERT_NE(Audio::Play(clip, ClipType::Effect), nullptr);
    auto prefab = engine::Assets::Load<engine::Prefab>(Audio::kEffectPath);
    ASSERT_TRUE(prefab);
    // Only the template object goes; the prefab that held it is still referenced here. The next
    // Play has to notice the dead template and load it afresh.
    engine::DestroyImmediate(prefab->Template());
    AudioSource* again = Audio::Play(clip, ClipType::Effect);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->outputGroup, AudioGroup::Effect);
    EXPECT_TRUE(again->isPlaying());
}

TEST_F(AudioTest, AMissingTemplateIsAnErrorAndPlaysNothing) {
    ExpectError("no sound channel template 'AudioSourceVoice'");
    const auto empty = dataDir / "no-content";
    std::filesystem::create_directories(empty);
    UseContent(empty);
    engine::Assets::ClearCache();
    // A cached template from the shipped content would hide the missing file.
    if (auto shipped = engine::Assets::Load<engine::Prefab>(Audio::kVoicePath)) FAIL() << "fixture still sees the content";
    EXPECT_EQ(Audio::Play(clip, ClipType::Voice), nullptr);
    Audio::PlayItOnce(clip, ClipType::Voice);
    EXPECT_TRUE(Sounds().empty());
    // Play and PlayItOnce each report the missing template, so the second call does not fail
    // silently.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
}

}  // namespace

TEST_F(AudioTest, TheEffectChannelsDataSetsTheDopplerAndAttenuationOfAMovingSound) {
    auto prefab = engine::Assets::Load<engine::Prefab>(Audio::kEffectPath);
    ASSERT_TRUE(prefab);
    // Expected values are read from the template itself, so retuning the channel's data does not
    // call for new numbers here.
    const AudioSource* kind = prefab->Template()->GetComponent<AudioSource>();
    ASSERT_NE(kind, nullptr);
    // The world's moving sounds (rocket, drone, vehicles) are shifted.
    EXPECT_GT(kind->dopplerLevel, 0);

    engine::GameObject* ears = Make("Ears");
    ears->AddComponent<engine::AudioListener>();
    engine::GameObject* car = Make("Car");
    car->transform()->set_position({0, 0, 60});
    AudioSource* motor = Audio::Play(ClipOf(10), ClipType::Effect, car->transform(), 2, 500);
    ASSERT_NE(motor, nullptr);
    Step();
    // Coming at the listener at 20 m/s.
    for (int i = 0; i < 5; ++i) {
        // The velocity is never set: it has to come from the change of position between frames,
        // here 20 m/s toward the listener at the origin.
        car->transform()->set_position(car->transform()->position() + engine::Vec3{0, 0, -20 * kFrame});
        Step();
    }
    const engine::AudioMixer& mixer = engine::AudioSystem::Current()->mixer();
    const engine::VoiceParams heard = mixer.voiceParams(motor->voice());
    EXPECT_FLOAT_EQ(heard.dopplerLevel, kind->dopplerLevel);
    EXPECT_FLOAT_EQ(heard.airAbsorption, kind->airAbsorption);
    EXPECT_FLOAT_EQ(heard.rolloff, kind->rolloff);
    // The doppler level scales the velocity the mixer hears: at a level of 0.5, -20 m/s would
    // count as -10.
    EXPECT_NEAR(mixer.dopplerVelocity(motor->voice()).z, -20 * kind->dopplerLevel, 0.05f);
    const float d = engine::Vec3::Distance(car->transform()->position(), {});
    // Inverse distance attenuation from the minimum distance of 2. With a rolloff of 1, for
    // example, 50 m would give 2 / (2 + 48) = 0.04.
    EXPECT_NEAR(mixer.effectiveGain(motor->voice()), 2 / (2 + kind->rolloff * (d - 2)), 1e-4f);

    // Standing still, it is not shifted.
    Step();
    // One frame without movement is enough to bring the velocity to exactly zero, so it carries no
    // smoothing.
    EXPECT_EQ(mixer.dopplerVelocity(motor->voice()), engine::Vec3{});
}
