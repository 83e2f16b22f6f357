/*
 * Checks the mixer's own decisions on a device that renders nothing: when voices end, wait or
 * loop, which one gives way in a full pool, and how gain and Doppler velocity are derived. Each
 * test plays one-second clips in a fresh pool of four voices and moves time by hand through
 * Update, so expected positions are plain sums of the steps. The last test stands apart and opens
 * the default device, whatever the machine offers.
 */
#include "engine/audio/audio_mixer.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// Virtual voices: everything the mixer decides, with time advanced only by Update.
class NullMixer : public ::testing::Test {
protected:
    // At 1000 samples a second each sample is a millisecond, so 1.0 gives 1000 silent samples.
    // Their content does not matter, only their count.
    static std::shared_ptr<AudioClip> Clip(float seconds) {
        return AudioClip::FromSamples(std::vector<int16_t>(static_cast<std::size_t>(seconds * 1000)), 1, 1000);
    }

    AudioDevice device{AudioMode::Null};
    AudioMixer mixer{device, 4};
    std::shared_ptr<AudioClip> second = Clip(1.0f);
};

TEST_F(NullMixer, OneShotAdvancesWithUpdatesAndEndsAfterItsLength) {
    const VoiceId id = mixer.Play(*second, {});
    for (int i = 0; i < 3; ++i) mixer.Update(0.25f);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_NEAR(mixer.playbackTime(id), 0.75f, 1e-5f);

    // Brings the total to 1.05 s, past the end of the clip.
    mixer.Update(0.3f);
    EXPECT_FALSE(mixer.IsPlaying(id));
    EXPECT_EQ(mixer.activeVoices(), 0);
    // The finished id stays dead even once its slot plays something else.
    const VoiceId next = mixer.Play(*second, {});
    EXPECT_FALSE(mixer.IsPlaying(id));
    // A stop through a finished id must do nothing, or code holding on to an old id could silence
    // a stranger's sound.
    mixer.Stop(id);
    EXPECT_TRUE(mixer.IsPlaying(next));
    EXPECT_FLOAT_EQ(mixer.playbackTime(id), 0.0f);
}

TEST_F(NullMixer, LoopWrapsAndOnlyStopEndsIt) {
    VoiceParams looping;
    looping.loop = true;
    const VoiceId id = mixer.Play(*second, looping);
    for (int i = 0; i < 10; ++i) mixer.Update(0.25f);
    // The steps add up to 2.6 s, which is two full rounds and 0.6 s into the third.
    mixer.Update(0.1f);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_NEAR(mixer.playbackTime(id), 0.6f, 1e-4f);

    // Clearing the flag during play lets the current round finish: 0.6 + 0.5 passes the end, and
    // the voice ends instead of wrapping.
    mixer.SetVoiceLoop(id, false);
    mixer.Update(0.5f);
    EXPECT_FALSE(mixer.IsPlaying(id));
}

TEST_F(NullMixer, MasterPauseHoldsEveryVoiceIncludingThoseStartedDuringIt) {
    const VoiceId early = mixer.Play(*second, {});
    mixer.Update(0.2f);
    mixer.SetPaused(true);
    const VoiceId late = mixer.Play(*second, {});
    // Five seconds would end both one-second clips if the pause let any time through.
    for (int i = 0; i < 5; ++i) mixer.Update(1.0f);

    EXPECT_TRUE(mixer.IsPlaying(early));
    EXPECT_TRUE(mixer.IsPlaying(late));
    EXPECT_NEAR(mixer.playbackTime(early), 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(mixer.playbackTime(late), 0.0f);

    mixer.SetPaused(false);
    mixer.Update(0.3f);
    EXPECT_NEAR(mixer.playbackTime(early), 0.5f, 1e-5f);
    EXPECT_NEAR(mixer.playbackTime(late), 0.3f, 1e-5f);
    // The early voice reaches 1.1 s and ends; the late one, started during the pause, is only at
    // 0.9 s.
    mixer.Update(0.6f);
    EXPECT_FALSE(mixer.IsPlaying(early));
    EXPECT_TRUE(mixer.IsPlaying(late));
}

// Fills the four voices, plays a fifth, and returns which of the first four stopped.
std::vector<int> DroppedWhenFull(AudioMixer& mixer, const AudioClip& clip, const std::vector<VoiceParams>& four) {
    std::vector<VoiceId> ids;
    for (const VoiceParams& p : four) ids.push_back(mixer.Play(clip, p));
    // The new sound must always get a voice, so one of the four has to give way.
    const VoiceId newest = mixer.Play(clip, {});
    EXPECT_TRUE(mixer.IsPlaying(newest));
    std::vector<int> dropped;
    for (int i = 0; i < 4; ++i) {
        if (!mixer.IsPlaying(ids[static_cast<std::size_t>(i)])) dropped.push_back(i);
    }
    return dropped;
}

VoiceParams Volume(float v) {
    VoiceParams p;
    p.volume = v;
    return p;
}

TEST_F(NullMixer, FullPoolDropsTheQuietestVoice) {
    EXPECT_EQ(DroppedWhenFull(mixer, *second, {Volume(0.8f), Volume(0.2f), Volume(0.9f), Volume(0.5f)}),
              std::vector<int>{1});
}

TEST_F(NullMixer, FullPoolCountsGroupGainAndDistanceIntoLoudness) {
    // The music voice counts as 1.0 * 0.1 = 0.1, below the 0.5 of the others despite its full
    // volume.
    mixer.SetGroupGain(AudioGroup::Music, 0.1f);
    VoiceParams music = Volume(1.0f);
    music.group = AudioGroup::Music;
    VoiceParams far = Volume(1.0f);
    far.spatialBlend = 1;
    far.minDistance = 1;
    far.maxDistance = 100;
    far.position = {0, 0, 50};  // roll-off 1/50

    EXPECT_EQ(DroppedWhenFull(mixer, *second, {Volume(0.5f), music, Volume(0.5f), Volume(0.5f)}), std::vector<int>{1});
    // Empties the pool, as the helper expects to fill all four voices itself.
    mixer.StopAll();
    // Now distance decides: the far voice counts as 1/50 = 0.02 and goes before the music at 0.1.
    EXPECT_EQ(DroppedWhenFull(mixer, *second, {Volume(0.5f), Volume(0.5f), far, music}), std::vector<int>{2});
}

TEST_F(NullMixer, FullPoolOfEqualVoicesDropsTheOldest) {
    std::vector<VoiceId> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(mixer.Play(*second, {}));
    // Separates age from slot order: after the refill, the second voice played is the oldest still
    // running and must be the one dropped.
    mixer.Stop(ids[0]);
    const VoiceId refill = mixer.Play(*second, {});  // now the newest, in the oldest's slot
    mixer.Play(*second, {});
    EXPECT_TRUE(mixer.IsPlaying(refill));
    EXPECT_FALSE(mixer.IsPlaying(ids[1]));
    EXPECT_TRUE(mixer.IsPlaying(ids[2]));
    EXPECT_TRUE(mixer.IsPlaying(ids[3]));
    EXPECT_EQ(mixer.activeVoices(), 4);
}

TEST_F(NullMixer, FlatVoicesIgnoreDistanceAndPositionalOnesRollOffBetweenMinAndMax) {
    // Moved off the origin so that distances must be taken from the listener: the near voice is 1
    // away from it but about 10 from the origin.
    mixer.SetListener({10, 0, 0}, {0, 0, 1}, {0, 1, 0});
    VoiceParams p;
    p.minDistance = 2;
    p.maxDistance = 20;
    p.position = {10, 0, 1000};
    const VoiceId flat = mixer.Play(*second, p);
    p.spatialBlend = 1;
    p.position = {10, 0, 1};  // inside the minimum distance
    const VoiceId near = mixer.Play(*second, p);
    p.position = {10, 0, 8};
    // Gain is minimum over distance, 2 / 8 = 0.25. The far voice is held at 2 / 20 = 0.1.
    const VoiceId mid = mixer.Play(*second, p);
    p.position = {10, 0, 1000};  // past the maximum: held at min / max
    const VoiceId far = mixer.Play(*second, p);

    EXPECT_FLOAT_EQ(mixer.effectiveGain(flat), 1.0f);
    EXPECT_FLOAT_EQ(mixer.effectiveGain(near), 1.0f);
    EXPECT_FLOAT_EQ(mixer.effectiveGain(mid), 0.25f);
    EXPECT_FLOAT_EQ(mixer.effectiveGain(far), 0.1f);
    // The new gain, 2 / 4 = 0.5, must show at once, without an Update in between.
    mixer.SetPosition(far, {10, 0, 4});
    EXPECT_FLOAT_EQ(mixer.effectiveGain(far), 0.5f);
}

TEST_F(NullMixer, RollOffScalesHowFastAPositionalVoiceFadesWithDistance) {
    struct Case {
        float rolloff;
        float gainAt8;  // min 2: 2 / (2 + rolloff * 6)
    };
    // A roll-off of 0 never fades; 3 gives 2 / (2 + 18) = 0.1.
    for (const Case& c : {Case{0, 1.0f}, Case{0.5f, 0.4f}, Case{1, 0.25f}, Case{3, 0.1f}}) {
        mixer.StopAll();
        VoiceParams p;
        p.spatialBlend = 1;
        p.minDistance = 2;
        p.maxDistance = 1000;
        p.rolloff = c.rolloff;
        p.position = {0, 0, 8};
        const VoiceId id = mixer.Play(*second, p);
        EXPECT_FLOAT_EQ(mixer.effectiveGain(id), c.gainAt8) << c.rolloff;
        // Changing the running voice to a roll-off of 1 must bring each case to the same 2 / 8.
        mixer.SetVoiceSpatial(id, 1, 2, 1000, 1);
        EXPECT_FLOAT_EQ(mixer.effectiveGain(id), 0.25f) << c.rolloff;
    }
}

TEST_F(NullMixer, ADelayedVoiceWaitsInSilenceThenPlaysItsWholeClip) {
    VoiceParams p;
    p.delay = 0.5f;
    const VoiceId id = mixer.Play(*second, p);
    mixer.Update(0.25f);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_TRUE(mixer.IsWaiting(id));
    EXPECT_FLOAT_EQ(mixer.playbackTime(id), 0.0f);
    EXPECT_NEAR(mixer.voiceParams(id).delay, 0.25f, 1e-6f);

    // The pause holds the wait as it holds playback.
    mixer.SetPaused(true);
    // Ten times the original delay, so any leak through the pause would end the wait.
    mixer.Update(5.0f);
    mixer.SetPaused(false);
    EXPECT_TRUE(mixer.IsWaiting(id));

    // The frame that ends the wait counts its remainder as heard.
    mixer.Update(0.3f);
    EXPECT_FALSE(mixer.IsWaiting(id));
    EXPECT_NEAR(mixer.playbackTime(id), 0.05f, 1e-5f);
    // The clip's full second counts from the end of the wait: 0.95 s here, still playing, then
    // 1.05 s after the next step.
    mixer.Update(0.9f);
    EXPECT_TRUE(mixer.IsPlaying(id));
    mixer.Update(0.1f);
    EXPECT_FALSE(mixer.IsPlaying(id));
}

TEST_F(NullMixer, DopplerVelocityIsRelativeToTheListenerScaledAndBounded) {
    mixer.SetDoppler(1, 340);
    VoiceParams p;
    p.spatialBlend = 1;
    p.dopplerLevel = 0.5f;
    p.velocity = {0, 0, -40};
    const VoiceId moving = mixer.Play(*second, p);
    // The voice's -40 less the listener's 0, times the level of 0.5, gives -20. Once the listener
    // moves at -40 too, the difference is zero.
    EXPECT_EQ(mixer.dopplerVelocity(moving), (Vec3{0, 0, -20}));
    mixer.SetListener({}, {0, 0, 1}, {0, 1, 0}, {0, 0, -40});
    EXPECT_EQ(mixer.dopplerVelocity(moving), (Vec3{0, 0, 0}));
    // A jump faster than sound is held to half its speed.
    mixer.SetListener({}, {0, 0, 1}, {0, 1, 0}, {});
    mixer.SetVoiceVelocity(moving, {0, 0, -4000});
    // Scaled by the level it would be 2000, so the bound of 340 / 2 = 170 applies.
    EXPECT_NEAR(mixer.dopplerVelocity(moving).magnitude(), 170.0f, 1e-3f);
    // Flat voices and voices without a Doppler level never shift.
    p.spatialBlend = 0;
    EXPECT_EQ(mixer.dopplerVelocity(mixer.Play(*second, p)), (Vec3{}));
    p.spatialBlend = 1;
    p.dopplerLevel = 0;
    EXPECT_EQ(mixer.dopplerVelocity(mixer.Play(*second, p)), (Vec3{}));
}

// Passes with or without sound hardware: mode() must agree with what was really opened, and a
// voice must play either way.
TEST(AudioDevice, DefaultModeEitherOpensOpenAlOrFallsBackToNull) {
    AudioDevice device(AudioMode::Default);
    EXPECT_EQ(device.hasOpenAL(), device.mode() == AudioMode::Default);
    AudioMixer mixer(device, 2);
    const auto clip = AudioClip::FromSamples(std::vector<int16_t>(10000), 1, 1000);  // long enough to outlast the check
    EXPECT_TRUE(mixer.IsPlaying(mixer.Play(*clip, {})));
}

}  // namespace
}  // namespace engine
