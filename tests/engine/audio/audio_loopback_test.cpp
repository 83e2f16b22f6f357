// What OpenAL actually renders for the mixer's voices, heard through the loopback device.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

constexpr int kRate = 44100;

// The total is the root of the mean power of both channels, so two equal channels of 0.3 give 0.3,
// not 0.6.
struct Heard {
    double left = 0;  // RMS per channel
    double right = 0;
    [[nodiscard]] double total() const { return std::sqrt(0.5 * (left * left + right * right)); }
};

// Playback moves on only when a test renders, so the buffer size decides how much time passes: no
// real clock is involved. The device is declared before the mixer because the mixer is built on it
// and must be destroyed first.
class Loopback : public ::testing::Test {
protected:
    void SetUp() override { mixer.SetListener({0, 0, 0}, {0, 0, 1}, {0, 1, 0}); }

    // A steady tone, long enough to outlast every render here.
    static std::shared_ptr<AudioClip> Tone() {
        std::vector<float> s(kRate * 2);
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(2 * 3.14159265f * 440 * i / kRate);
        return AudioClip::FromSamples(std::move(s), 1, kRate, "tone");
    }

    // Renders a tenth of a second, skipping the first few milliseconds while gains settle.
    Heard Listen() {
        // Samples are interleaved stereo: 8820 floats are 4410 frames, or 0.1 s. Tests that check
        // playback times count on this length.
        std::vector<float> out(2 * kRate / 10);
        device.Render(out);
        double l = 0, r = 0;
        // Counted in floats, so 1024 of them are 512 frames, about 12 ms. It must stay even, or
        // left and right would swap in the loop.
        const std::size_t skip = 2 * 512;
        for (std::size_t i = skip; i < out.size(); i += 2) {
            l += out[i] * out[i];
            r += out[i + 1] * out[i + 1];
        }
        const double frames = static_cast<double>(out.size() - skip) / 2;
        return {std::sqrt(l / frames), std::sqrt(r / frames)};
    }

    // Plays the tone alone with these settings and reports what was heard.
    Heard PlayAlone(const VoiceParams& p) {
        // Without this, voices from an earlier call would add to the measured level.
        mixer.StopAll();
        mixer.Play(*tone, p);
        return Listen();
    }

    // The pitch of what is heard, from the rising zero crossings of the left channel.
    double HeardFrequency() {
        // A fifth of a second holds 88 periods at 440 Hz, enough to average out the error of a
        // single crossing.
        std::vector<float> out(2 * kRate / 5);
        device.Render(out);
        double first = -1, last = -1;
        int crossings = 0;
        // Starts one frame past the skipped part because each step also reads the frame before it.
        for (std::size_t i = 2 * 512 + 2; i < out.size(); i += 2) {
            const float a = out[i - 2], b = out[i];
            if (a < 0 && b >= 0) {
                // Places the crossing between two frames by a straight line: a = -0.1 and b = 0.3
                // give 0.25 of a frame after a. Whole frames would make the measured period
                // coarser.
                const double at = static_cast<double>(i / 2 - 1) + a / static_cast<double>(a - b);
                if (first < 0) first = at;
                last = at;
                ++crossings;
            }
        }
        // N crossings enclose N - 1 periods: 11 of them spread over 1002.27 frames give 10 * 44100
        // / 1002.27, about 440 Hz. Fewer than two give 0, which also avoids dividing by zero.
        return crossings > 1 ? (crossings - 1) * kRate / (last - first) : 0.0;
    }

    // Fully spatial with a range of 1 to 10, so the distance in the position alone sets the level.
    static VoiceParams Positional(Vec3 at) {
        VoiceParams p;
        p.spatialBlend = 1;
        p.minDistance = 1;
        p.maxDistance = 10;
        p.position = at;
        return p;
    }

    AudioDevice device{AudioMode::Loopback, kRate};
    AudioMixer mixer{device, 8};
    std::shared_ptr<AudioClip> tone = Tone();
};

TEST_F(Loopback, NearSourceIsLouderThanOneAtMaxDistanceWhichIsStillHeard) {
    const double near = PlayAlone(Positional({0, 0, 1})).total();
    const double far = PlayAlone(Positional({0, 0, 10})).total();
    const double beyond = PlayAlone(Positional({0, 0, 40})).total();
    EXPECT_GT(far, 0.001);
    // Inverse distance clamped: min / max = a tenth.
    EXPECT_NEAR(far / near, 0.1, 0.02);
    // Distance is clamped at the maximum, so 40 counts as 10 and the level stays at a tenth
    // instead of falling to 1/40.
    EXPECT_NEAR(beyond, far, far * 0.02);
}

TEST_F(Loopback, ZeroVolumeAndZeroGroupGainRenderSilence) {
    VoiceParams quiet;
    quiet.volume = 0;
    EXPECT_EQ(PlayAlone(quiet).total(), 0.0);

    mixer.SetGroupGain(AudioGroup::Music, 0);
    VoiceParams music;
    music.group = AudioGroup::Music;
    EXPECT_EQ(PlayAlone(music).total(), 0.0);
    mixer.SetGroupGain(AudioGroup::Music, 1);
    // Only listens, without a new Play: a group gain of zero mutes the voice but must not end it.
    EXPECT_GT(Listen().total(), 0.1);  // the same voice, heard again
}

TEST_F(Loopback, FlatVoiceIgnoresPosition) {
    VoiceParams flat = Positional({0, 0, 1});
    flat.spatialBlend = 0;
    const Heard close = PlayAlone(flat);
    // Were this voice positional, it would be both quieter and panned to one side.
    flat.position = {300, 0, -500};
    const Heard away = PlayAlone(flat);
    EXPECT_GT(close.total(), 0.1);
    EXPECT_NEAR(away.left, close.left, close.left * 0.01);
    EXPECT_NEAR(away.right, close.right, close.right * 0.01);
}

TEST_F(Loopback, SourceOnTheListenersRightIsLouderOnTheRight) {
    // The world is left-handed: facing +z with +y up, +x is to the right.
    const Heard right = PlayAlone(Positional({2, 0, 0}));
    const Heard left = PlayAlone(Positional({-2, 0, 0}));
    EXPECT_GT(right.right, 2 * right.left);
    EXPECT_GT(left.left, 2 * left.right);
    // Turned around (facing -z), the sides swap.
    mixer.SetListener({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    // The source stays at +x, so only the listener's new orientation can move the sound to the
    // left.
    const Heard turned = PlayAlone(Positional({2, 0, 0}));
    EXPECT_GT(turned.left, 2 * turned.right);
}

TEST_F(Loopback, MasterPauseSilencesAndHoldsPlaybackUntilResumed) {
    const VoiceId id = mixer.Play(*tone, {});
    // Moves playback on by about 0.1 s, giving the pause a position other than zero to hold.
    Listen();
    const float before = mixer.playbackTime(id);
    EXPECT_GT(before, 0.05f);

    mixer.SetPaused(true);
    const VoiceId late = mixer.Play(*tone, {});
    EXPECT_EQ(Listen().total(), 0.0);
    EXPECT_FLOAT_EQ(mixer.playbackTime(id), before);
    EXPECT_FLOAT_EQ(mixer.playbackTime(late), 0.0f);
    EXPECT_TRUE(mixer.IsPlaying(id));
    EXPECT_TRUE(mixer.IsPlaying(late));

    mixer.SetPaused(false);
    EXPECT_GT(Listen().total(), 0.1);
    // Just the one render after the resume counts: the first voice goes from about 0.1 to 0.2 s,
    // the late one from 0 to 0.1 s.
    EXPECT_NEAR(mixer.playbackTime(id), before + 0.1f, 0.01f);
    EXPECT_NEAR(mixer.playbackTime(late), 0.1f, 0.01f);
}

TEST_F(Loopback, MasterVolumeScalesEverything) {
    const double full = PlayAlone({}).total();
    mixer.SetVolume(0.5f);
    EXPECT_NEAR(PlayAlone({}).total(), 0.5 * full, 0.01 * full);
}

TEST_F(Loopback, OneShotEndsAfterItsLengthAndIsFreedByUpdate) {
    // 2205 samples last 0.05 s, half of what Listen renders, so the voice runs out within one
    // call.
    const auto shortClip = AudioClip::FromSamples(std::vector<float>(kRate / 20, 0.25f), 1, kRate);
    const VoiceId id = mixer.Play(*shortClip, {});
    EXPECT_TRUE(mixer.IsPlaying(id));
    Listen();
    EXPECT_FALSE(mixer.IsPlaying(id));
    // The voice already reports that it has ended; this step is what the test relies on to give
    // its slot back.
    mixer.Update(0.1f);
    EXPECT_EQ(mixer.activeVoices(), 0);
}

TEST_F(Loopback, DopplerShiftFollowsTheMotionBetweenVoiceAndListener) {
    constexpr float kSpeed = 343.3f;
    mixer.SetDoppler(1, kSpeed);
    struct Case {
        const char* what;
        float level;
        Vec3 voiceVelocity;
        Vec3 listenerVelocity;
        double heard;  // Hz, from 440
    };
    // The voice stands ahead on +z, so a negative z velocity brings it closer: 343.3 / 308.97
    // raises 440 to about 488.9 Hz. Half the level halves the velocity, giving about 463.2. A
    // moving listener is expected to sound like a voice with the opposite velocity, hence the same
    // 488.9 rather than the 484 of a formula that treats listener motion separately.
    const Case cases[] = {
        {"still", 1, {}, {}, 440},
        {"coming at a tenth of sound", 1, {0, 0, -34.33f}, {}, 440 * kSpeed / (kSpeed - 34.33)},
        {"half the level", 0.5f, {0, 0, -34.33f}, {}, 440 * kSpeed / (kSpeed - 17.165)},
        {"no level", 0, {0, 0, -34.33f}, {}, 440},
        {"going away", 1, {0, 0, 34.33f}, {}, 440 * kSpeed / (kSpeed + 34.33)},
        {"the listener coming", 1, {}, {0, 0, 34.33f}, 440 * kSpeed / (kSpeed - 34.33)},
        {"crossing, not coming", 1, {34.33f, 0, 0}, {}, 440},
    };
    for (const Case& c : cases) {
        mixer.StopAll();
        mixer.SetListener({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, c.listenerVelocity);
        VoiceParams p = Positional({0, 0, 100});
        // Equal to the distance of the voice, which keeps it at full level for the crossing count.
        p.minDistance = 100;
        p.maxDistance = 1000;
        p.dopplerLevel = c.level;
        p.velocity = c.voiceVelocity;
        mixer.Play(*tone, p);
        EXPECT_NEAR(HeardFrequency(), c.heard, 1.5) << c.what;
    }
}

TEST_F(Loopback, PitchRaisesTheHeardFrequency) {
    VoiceParams p;
    p.pitch = 1.5f;
    mixer.Play(*tone, p);
    EXPECT_NEAR(HeardFrequency(), 660, 1.5);
}

TEST_F(Loopback, ADelayedVoiceIsSilentUntilItsWaitIsOver) {
    VoiceParams p;
    p.delay = 0.15f;
    const VoiceId id = mixer.Play(*tone, p);
    EXPECT_EQ(Listen().total(), 0.0);
    // Rendering does not shorten the wait, only Update does: 0.05 s are left here, and the next
    // Listen stays silent although 0.2 s will have been rendered by its end. The second update
    // finishes the wait.
    mixer.Update(0.1f);
    EXPECT_EQ(Listen().total(), 0.0);
    mixer.Update(0.1f);
    EXPECT_GT(Listen().total(), 0.1);
    EXPECT_NEAR(mixer.playbackTime(id), 0.1f, 0.01f);
}

TEST_F(Loopback, TheMasterLimiterHoldsManyLoudSoundsUnderFullScale) {
    // Stops the test here when there is no limiter, since the peak check below would then mean
    // nothing.
    ASSERT_TRUE(device.limited()) << "OpenAL Soft has its output limiter";
    // Four voices of 0.9 in phase would reach 3.6.
    const auto loud = AudioClip::FromSamples([] {
        std::vector<float> s(kRate);
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.9f * std::sin(2 * 3.14159265f * 110 * i / kRate);
        return s;
    }(), 1, kRate, "loud");
    for (int i = 0; i < 4; ++i) mixer.Play(*loud, {});
    std::vector<float> out(2 * kRate / 2);
    device.Render(out);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::abs(v));
    // The lower bound shows that the limiter turns the mix down rather than muting it.
    EXPECT_GT(peak, 0.5f);
    EXPECT_LE(peak, 1.0f);
}

TEST_F(Loopback, TheWorldsSoundsRingInTheReverbAndTheFlatOnesStayDry) {
    if (!mixer.hasReverb()) GTEST_SKIP() << "no effects extension: the mix is dry";
    const auto burst = AudioClip::FromSamples(std::vector<float>(kRate / 20, 0.5f), 1, kRate, "burst");
    // What is heard from 0.2 s to 0.5 s after a 50 ms burst: only a tail can be there.
    const auto tail = [&](VoiceParams p, float wet) {
        mixer.StopAll();
        mixer.SetReverb(wet);
        // One second of rendering with all voices stopped lets the previous call's tail die away,
        // so it is not counted as this burst's.
        std::vector<float> settle(2 * kRate);
        device.Render(settle);
        mixer.Play(*burst, p);
        std::vector<float> out(2 * kRate / 2);
        device.Render(out);
        double energy = 0;
        // 17640 floats are 8820 frames, so the sum starts 0.2 s in, well after the burst itself is
        // over.
        for (std::size_t i = 2 * kRate / 5; i < out.size(); ++i) energy += out[i] * out[i];
        return energy;
    };
    const VoiceParams world = Positional({0, 0, 2});
    const double wet = tail(world, 1);
    EXPECT_GT(wet, 1e-3);
    // Dry, or flat: at most what is left of the last tail.
    EXPECT_LT(tail(world, 0), 0.01 * wet);
    // The reverb is fully on here, so the silence must come from the voice being flat.
    EXPECT_LT(tail(VoiceParams{}, 1), 0.01 * wet);
}

}  // namespace
}  // namespace engine
