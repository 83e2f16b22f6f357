#pragma once

#include "engine/math/vec3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class AudioClip;
class AudioDevice;

// Output groups, each with its own gain; the numbers are the game's channel numbers.
enum class AudioGroup : int { Music = 0, Voice = 1, Effect = 2 };
constexpr int kAudioGroupCount = 3;

// A playing sound: slot + generation, so an id of a finished or dropped voice reads as stopped.
struct VoiceId {
    uint32_t slot = 0;
    uint32_t generation = 0;  // 0 never names a voice

    [[nodiscard]] bool valid() const { return generation != 0; }
    friend bool operator==(VoiceId, VoiceId) = default;
};

struct VoiceParams {
    float volume = 1;  // [0, 1]
    bool loop = false;
    // 0 plays flat (no position, no distance); 1 is fully positional. In between the source is
    // placed in the world and its distance roll-off is scaled by the blend.
    float spatialBlend = 0;
    float minDistance = 1;    // full volume up to here [> 0]
    float maxDistance = 500;  // roll-off stops here [>= minDistance]
    Vec3 position{};          // world position (left-handed, as the engine's)
    AudioGroup group = AudioGroup::Effect;
    // Playback rate: 2 is an octave up [0.1, 4].
    float pitch = 1;
    // Scales the inverse-distance roll-off of a positional voice [>= 0]: 0 keeps it at full
    // volume at every distance, 2 halves the volume twice as soon.
    float rolloff = 1;
    // How much of the Doppler shift a moving voice gets [>= 0]; 0 none.
    float dopplerLevel = 0;
    // World velocity, m/s, for the Doppler shift.
    Vec3 velocity{};
    // Seconds of silence before the clip starts (sound's travel time) [>= 0]; the wait is real
    // time and holds while the mixer is paused.
    float delay = 0;
    // How fast the highs fade with distance where the library can filter (OpenAL Soft's air
    // absorption, 1 being its standard air) [0, 10]; elsewhere ignored.
    float airAbsorption = 0;
};

// A fixed pool of voices over one device. With OpenAL each voice is a source; in Null mode voices
// are virtual and advance only through Update. When the pool is full, a new sound takes the voice
// of the quietest one (lowest effective gain), the oldest among equals. Destroy it before its device.
class AudioMixer {
public:
    static constexpr int kDefaultVoices = 32;

    // [maxVoices: >= 1] fewer if OpenAL hands out fewer sources.
    explicit AudioMixer(AudioDevice& device, int maxVoices = kDefaultVoices);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Starts the clip (or holds it paused while the mixer is paused). Never fails: an empty clip
    // plays silence for no time.
    VoiceId Play(const AudioClip& clip, const VoiceParams& params);
    // Stale ids are ignored by all the per-voice calls.
    void Stop(VoiceId id);
    void StopAll();
    // True from Play until the voice ends, is stopped or is dropped; paused voices are playing.
    [[nodiscard]] bool IsPlaying(VoiceId id) const;
    // Seconds into the clip (wrapping for loops); 0 for a stale id.
    [[nodiscard]] float playbackTime(VoiceId id) const;
    void SetPosition(VoiceId id, Vec3 position);
    // The world position the voice was last given; zero for a stale id.
    [[nodiscard]] Vec3 voicePosition(VoiceId id) const;
    void SetVoiceVolume(VoiceId id, float volume);
    void SetVoiceLoop(VoiceId id, bool loop);
    // Changes how positional a playing voice is (the same ranges as VoiceParams).
    void SetVoiceSpatial(VoiceId id, float spatialBlend, float minDistance, float maxDistance, float rolloff);
    void SetVoicePitch(VoiceId id, float pitch);
    void SetVoiceVelocity(VoiceId id, Vec3 velocity);
    void SetVoiceDoppler(VoiceId id, float dopplerLevel, float airAbsorption);
    // True while the voice waits out its delay (it counts as playing, at time 0).
    [[nodiscard]] bool IsWaiting(VoiceId id) const;
    // What the voice was last told, with its remaining delay in `delay`; defaults for a stale id.
    [[nodiscard]] VoiceParams voiceParams(VoiceId id) const;

    // The listener's pose in world space; forward and up need not be unit length. Doppler
    // shifts follow the voices' velocities relative to the listener's.
    void SetListener(Vec3 position, Vec3 forward, Vec3 up, Vec3 velocity = {});
    // The world's Doppler exaggeration [>= 0] and speed of sound, m/s [> 0].
    void SetDoppler(float factor, float speedOfSound);
    [[nodiscard]] float dopplerFactor() const { return _dopplerFactor; }
    [[nodiscard]] float speedOfSound() const { return _speedOfSound; }
    // The velocity the library is given for a voice: relative to the listener, scaled by the
    // voice's Doppler level, no faster than half the speed of sound.
    [[nodiscard]] Vec3 dopplerVelocity(VoiceId id) const;
    // True when OpenAL Soft's effects extension is there (filters by distance, reverb).
    [[nodiscard]] bool hasEffects() const { return _efx; }
    // How much of the world's sounds (the positional voices) comes back from the land around, a
    // light outdoor reverb [0, 1]; without the effects extension there is none and the mix is dry.
    void SetReverb(float wet);
    [[nodiscard]] float reverb() const { return _reverb; }
    [[nodiscard]] bool hasReverb() const { return _reverbSlot != 0; }
    // Master pause: holds every voice where it is; voices started meanwhile wait for the resume.
    void SetPaused(bool paused);
    [[nodiscard]] bool paused() const { return _paused; }
    // Master volume [0, 1].
    void SetVolume(float volume);
    [[nodiscard]] float volume() const { return _masterVolume; }
    void SetGroupGain(AudioGroup group, float gain);
    [[nodiscard]] float groupGain(AudioGroup group) const;
    // A second gain on a group, kept apart from the one the volume settings set, so neither
    // undoes the other: the music ducking under a voice [0, 1].
    void SetGroupDuck(AudioGroup group, float gain);
    [[nodiscard]] float groupDuck(AudioGroup group) const;
    // Voices of the group that are heard now (not waiting out a delay).
    [[nodiscard]] int audibleVoices(AudioGroup group) const;
    // Moves a playing voice to this many seconds into its clip (wrapped for a loop).
    void Seek(VoiceId id, float seconds);

    // Once a frame with the real frame time: advances virtual voices (not while paused) and
    // frees voices that have ended.
    void Update(float realDt);

    [[nodiscard]] int capacity() const { return static_cast<int>(_voices.size()); }
    [[nodiscard]] int activeVoices() const;
    // Volume × group gain × duck × distance roll-off: what the pool compares to pick a voice to drop.
    [[nodiscard]] float effectiveGain(VoiceId id) const;

private:
    struct Voice {
        uint32_t generation = 1;
        bool active = false;
        unsigned source = 0;    // OpenAL source, 0 in Null mode
        unsigned buffer = 0;    // OpenAL buffer playing on it
        float length = 0;       // seconds
        double time = 0;        // virtual playback position (Null mode)
        double wait = 0;        // delay left before the clip starts
        uint64_t startOrder = 0;
        VoiceParams params;
    };
    struct CachedBuffer {
        std::weak_ptr<const AudioClip> clip;  // empty for clips that were never shared
        unsigned buffer = 0;
    };

    [[nodiscard]] Voice* Find(VoiceId id);
    [[nodiscard]] const Voice* Find(VoiceId id) const;
    [[nodiscard]] int PickSlot() const;
    [[nodiscard]] float EffectiveGain(const Voice& v) const;
    [[nodiscard]] bool SourceStopped(const Voice& v) const;
    void Free(Voice& v);
    void ApplyGain(const Voice& v) const;
    void ApplyPlacement(const Voice& v) const;
    void ApplyMotion(const Voice& v) const;
    [[nodiscard]] Vec3 DopplerVelocity(const Voice& v) const;
    unsigned BufferFor(const AudioClip& clip);
    void DropUnusedBuffers();

    [[maybe_unused]] AudioDevice& _device;
    bool _al;
    bool _floatBuffers = false;
    bool _efx = false;
    [[maybe_unused]] unsigned _reverbEffect = 0;  // only where the effects extension is compiled in
    unsigned _reverbSlot = 0;
    float _reverb = 0;
    void MakeReverb();
    std::vector<Voice> _voices;
    std::unordered_map<uint64_t, CachedBuffer> _buffers;  // by clip serial
    std::array<float, kAudioGroupCount> _groupGains{1, 1, 1};
    std::array<float, kAudioGroupCount> _groupDucks{1, 1, 1};
    float _masterVolume = 1;
    bool _paused = false;
    uint64_t _nextOrder = 1;
    Vec3 _listener{};
    Vec3 _listenerVelocity{};
    float _dopplerFactor = 1;
    float _speedOfSound = 343.3f;
};

}  // namespace engine
