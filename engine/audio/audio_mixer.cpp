/*
 * Plays clips on a pool of voices whose size is set at construction, each voice either an OpenAL
 * source or, without OpenAL, a virtual one that only counts time. Play picks a slot, cleans the
 * parameters, uploads the clip's samples unless they are cached, and returns an id of slot and
 * generation that later calls resolve through Find. Setters store the new value in the voice and
 * then push it to OpenAL, so the stored parameters stay the source for gain estimates and
 * re-application. Update has to run regularly: it ends start delays, frees finished voices and
 * moves virtual time on.
 */
#include "engine/audio/audio_mixer.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/core/log.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/efx.h>)
#include <AL/efx.h>
#endif
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else
// emscripten's OpenAL has the float formats but no extension header.
#define AL_FORMAT_MONO_FLOAT32 0x10010
#define AL_FORMAT_STEREO_FLOAT32 0x10011
#endif

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// NaN and both infinities become 0, so a broken volume is silent rather than loud.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// OpenAL is right-handed; the engine is left-handed with z forward. Only this edge flips z.
void ToAl(Vec3 v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

float NonNegative(float v, float most) { return std::isfinite(v) ? std::clamp(v, 0.0f, most) : 0.0f; }

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Brings parameters into the ranges the rest of the mixer relies on, above all a positive
// minDistance no greater than maxDistance, which keeps the division in EffectiveGain from meeting
// zero.
VoiceParams Sanitised(VoiceParams p) {
    p.volume = Clamp01(p.volume);
    p.pitch = std::isfinite(p.pitch) ? std::clamp(p.pitch, 0.1f, 4.0f) : 1.0f;
    p.rolloff = NonNegative(p.rolloff, 1e6f);
    p.dopplerLevel = NonNegative(p.dopplerLevel, 1e6f);
    p.delay = NonNegative(p.delay, 1e6f);
    p.airAbsorption = NonNegative(p.airAbsorption, 10.0f);
    if (!Finite(p.velocity)) p.velocity = {};
    p.spatialBlend = Clamp01(p.spatialBlend);
    // Written as a negated comparison so that NaN, which fails every comparison, is replaced as
    // well. The next line needs the corrected minDistance and so comes second.
    if (!(p.minDistance > 0.0001f)) p.minDistance = 0.0001f;
    if (!(p.maxDistance >= p.minDistance)) p.maxDistance = p.minDistance;
    return p;
}

#ifdef AL_AIR_ABSORPTION_FACTOR
// The effects extension's entry points, looked up at run time as the extension asks.
struct Efx {
    // These stay null until Load fills them, and may be called only after Load has returned true.
    LPALGENEFFECTS genEffects = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
    LPALAUXILIARYEFFECTSLOTF slotf = nullptr;

    bool Load() {
        genEffects = reinterpret_cast<LPALGENEFFECTS>(alGetProcAddress("alGenEffects"));
        deleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(alGetProcAddress("alDeleteEffects"));
        effecti = reinterpret_cast<LPALEFFECTI>(alGetProcAddress("alEffecti"));
        effectf = reinterpret_cast<LPALEFFECTF>(alGetProcAddress("alEffectf"));
        genSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(alGetProcAddress("alGenAuxiliaryEffectSlots"));
        deleteSlots = reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
        sloti = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(alGetProcAddress("alAuxiliaryEffectSloti"));
        slotf = reinterpret_cast<LPALAUXILIARYEFFECTSLOTF>(alGetProcAddress("alAuxiliaryEffectSlotf"));
        // One missing function makes the whole set unusable, so callers need a single test.
        return genEffects && deleteEffects && effecti && effectf && genSlots && deleteSlots && sloti && slotf;
    }
};

// One table shared by all mixers. MakeReverb loads it; the other users test _reverbSlot first,
// which is non-zero only after a successful load.
Efx& TheEfx() {
    static Efx efx;
    return efx;
}
#endif

}  // namespace

// Asks for at least one voice, even when maxVoices is zero or negative, because PickSlot must
// always find a slot.
AudioMixer::AudioMixer(AudioDevice& device, int maxVoices) : _device(device), _al(device.hasOpenAL()) {
    const int wanted = std::max(1, maxVoices);
    _voices.reserve(static_cast<std::size_t>(wanted));
    if (!_al) {
        _voices.resize(static_cast<std::size_t>(wanted));
        return;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // OpenAL Soft compares extension names in any case, emscripten's only as registered.
    _floatBuffers = alIsExtensionPresent("AL_EXT_float32") == AL_TRUE;
#ifdef AL_AIR_ABSORPTION_FACTOR
    // The effects extension belongs to the device, not the context, so it is looked up through the
    // current context's device.
    if (ALCcontext* context = alcGetCurrentContext())
        _efx = alcIsExtensionPresent(alcGetContextsDevice(context), "ALC_EXT_EFX") == ALC_TRUE;
#endif
    // Clears any error left by earlier calls; otherwise the first pass of the loop would take it
    // for its own and stop.
    alGetError();
    for (int i = 0; i < wanted; ++i) {
        ALuint source = 0;
        // Sources are made one at a time so that a library with a lower limit still yields as many
        // as it has: asked for 64 with 32 to give, the mixer runs with 32.
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) break;
        Voice v;
        v.source = source;
        _voices.push_back(v);
    }
    if (_voices.size() < static_cast<std::size_t>(wanted)) {
        Log::Warning("audio: {} of {} voices available", _voices.size(), wanted);
    }
    if (_voices.empty()) {
        // Without a single source the mixer still answers calls, with virtual voices.
        _al = false;
        _voices.resize(1);
        return;
    }
    MakeReverb();
}

// Builds one reverb effect in one slot that all spatial voices feed. On failure _reverbSlot stays
// 0, which the rest of the mixer reads as no reverb.
void AudioMixer::MakeReverb() {
#ifdef AL_AIR_ABSORPTION_FACTOR
    if (!_efx || !TheEfx().Load()) return;
    const Efx& e = TheEfx();
    alGetError();
    ALuint effect = 0, slot = 0;
    e.genEffects(1, &effect);
    e.genSlots(1, &slot);
    if (alGetError() != AL_NO_ERROR) return;
    // Open land: a little early reflection off the ground, a short dull tail from the hills.
    e.effecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    e.effectf(effect, AL_REVERB_DENSITY, 0.3f);
    e.effectf(effect, AL_REVERB_DIFFUSION, 0.6f);
    e.effectf(effect, AL_REVERB_GAIN, 0.32f);
    e.effectf(effect, AL_REVERB_GAINHF, 0.3f);
    e.effectf(effect, AL_REVERB_DECAY_TIME, 1.5f);
    e.effectf(effect, AL_REVERB_REFLECTIONS_GAIN, 0.05f);
    e.effectf(effect, AL_REVERB_LATE_REVERB_GAIN, 0.4f);
    e.effectf(effect, AL_REVERB_LATE_REVERB_DELAY, 0.06f);
    // A slot takes over the effect's settings at the moment of attaching, so this has to follow
    // the effectf calls; later changes to the effect would not be heard until it is attached
    // again.
    e.sloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
    e.slotf(slot, AL_EFFECTSLOT_GAIN, _reverb);
    // OpenAL keeps the first error until it is read, so this one test covers all the calls since
    // the last one.
    if (alGetError() != AL_NO_ERROR) {
        e.deleteSlots(1, &slot);
        e.deleteEffects(1, &effect);
        return;
    }
    _reverbEffect = effect;
    _reverbSlot = slot;
#endif
}

// The level is kept even without a slot. With one, it is the slot's output gain, so a change
// affects all spatial voices at once without touching their sources.
void AudioMixer::SetReverb(float wet) {
    _reverb = Clamp01(wet);
#ifdef AL_AIR_ABSORPTION_FACTOR
    if (_reverbSlot) TheEfx().slotf(_reverbSlot, AL_EFFECTSLOT_GAIN, _reverb);
#endif
}

// Order matters: OpenAL refuses to delete a slot or a buffer that a source still uses, so the
// sources go first, then the reverb, then the buffers.
AudioMixer::~AudioMixer() {
    if (!_al) return;
    for (Voice& v : _voices) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        alDeleteSources(1, &v.source);
    }
#ifdef AL_AIR_ABSORPTION_FACTOR
    if (_reverbSlot) {
        TheEfx().deleteSlots(1, &_reverbSlot);
        TheEfx().deleteEffects(1, &_reverbEffect);
    }
#endif
    for (auto& [serial, cached] : _buffers) alDeleteBuffers(1, &cached.buffer);
}

// Resolves an id to its voice. The generation changes whenever a slot is freed, so an id kept from
// an earlier sound gives nullptr instead of reaching the sound that has since taken the slot.
AudioMixer::Voice* AudioMixer::Find(VoiceId id) {
    if (!id.valid() || id.slot >= _voices.size()) return nullptr;
    Voice& v = _voices[id.slot];
    return v.active && v.generation == id.generation ? &v : nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceId id) const { return const_cast<AudioMixer*>(this)->Find(id); }

// Estimates a voice's loudness at the listener, in both modes, mainly to rank voices in PickSlot.
// The master volume is left out; it scales all voices alike and would not change the ranking.
float AudioMixer::EffectiveGain(const Voice& v) const {
    const VoiceParams& p = v.params;
    float gain = p.volume * _groupGains[static_cast<std::size_t>(p.group)] * _groupDucks[static_cast<std::size_t>(p.group)];
    if (p.spatialBlend > 0) {
        // Inverse distance, clamped to [min, max], as OpenAL is told to roll off.
        const float d = std::clamp(Vec3::Distance(p.position, _listener), p.minDistance, p.maxDistance);
        // With minDistance 1, rolloff 1 and a distance of 4, full blend gives 1 / (1 + 3) = 0.25
        // and a blend of 0.5 gives 1 / (1 + 1.5) = 0.4: a lower blend weakens the falloff.
        gain *= p.minDistance / (p.minDistance + p.spatialBlend * p.rolloff * (d - p.minDistance));
    }
    return gain;
}

// Returns the first free slot or, when all are taken, the quietest voice as the one to replace.
// The new sound's own loudness is not weighed, so it gets a slot even if it is quieter than the
// voice it pushes out.
int AudioMixer::PickSlot() const {
    int best = -1;
    for (std::size_t i = 0; i < _voices.size(); ++i) {
        if (!_voices[i].active) return static_cast<int>(i);
        if (best < 0) {
            best = static_cast<int>(i);
            continue;
        }
        const Voice& a = _voices[i];
        const Voice& b = _voices[static_cast<std::size_t>(best)];
        const float ga = EffectiveGain(a), gb = EffectiveGain(b);
        // Gains within a hair of each other count as equal, so the older voice goes.
        if (ga < gb - 1e-6f || (ga <= gb + 1e-6f && a.startOrder < b.startOrder)) best = static_cast<int>(i);
    }
    return best;
}

// Returns the clip's OpenAL buffer, uploading it on first use; later plays of the same clip share
// it. The key is the serial, since an address could be reused by another clip. Returns 0 after
// logging when the upload fails, and caches nothing then, so the next Play tries again.
unsigned AudioMixer::BufferFor(const AudioClip& clip) {
    if (auto it = _buffers.find(clip.serial()); it != _buffers.end()) return it->second.buffer;
    DropUnusedBuffers();
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        Log::Error("audio: no buffer for clip '{}'", clip.name());
        return 0;
    }
    const bool stereo = clip.channels() == 2;
    if (clip.format() == SampleFormat::Int16) {
        const auto s = clip.int16Samples();
        alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s.data(),
                     static_cast<ALsizei>(s.size_bytes()), clip.sampleRate());
    } else if (_floatBuffers) {
        const auto s = clip.floatSamples();
        alBufferData(buffer, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, s.data(),
                     static_cast<ALsizei>(s.size_bytes()), clip.sampleRate());
    } else {
        // Without float buffers the samples are converted to 16 bits. The clamp comes before
        // scaling because a sample of 1.2 would give 39320, beyond what int16_t holds; 1.0 becomes
        // 32767 and -1.0 becomes -32767.
        std::vector<int16_t> pcm(clip.sampleCount());
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            pcm[i] = static_cast<int16_t>(std::lrint(std::clamp(clip.sample(i), -1.0f, 1.0f) * 32767.0f));
        }
        alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.sampleRate());
    }
    if (alGetError() != AL_NO_ERROR) {
        Log::Error("audio: clip '{}' could not be uploaded", clip.name());
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    // The cache holds a weak reference, so it does not keep the clip alive; DropUnusedBuffers
    // later sees that the clip is gone.
    _buffers.emplace(clip.serial(), CachedBuffer{clip.weak_from_this(), buffer});
    return buffer;
}

void AudioMixer::DropUnusedBuffers() {
    // Only when a new clip arrives: buffers of clips that are gone and no longer heard.
    for (auto it = _buffers.begin(); it != _buffers.end();) {
        const CachedBuffer& c = it->second;
        const bool inUse = std::any_of(_voices.begin(), _voices.end(),
                                       [&](const Voice& v) { return v.active && v.buffer == c.buffer; });
        // Both conditions are needed: a living clip may be played again, and a voice may still be
        // sounding a clip that everyone else has let go.
        if (c.clip.expired() && !inUse) {
            alDeleteBuffers(1, &c.buffer);
            it = _buffers.erase(it);
        } else {
            ++it;
        }
    }
}

// Distance is absent here because OpenAL applies it itself from what ApplyPlacement sets; using
// EffectiveGain would count it twice.
void AudioMixer::ApplyGain(const Voice& v) const {
    if (!_al) return;
    const auto group = static_cast<std::size_t>(v.params.group);
    alSourcef(v.source, AL_GAIN, v.params.volume * _groupGains[group] * _groupDucks[group]);
}

// Sends everything that depends on whether the voice is flat or spatial. Both branches set the
// relative flag, the rolloff and the reverb send, because a source keeps old settings when its
// slot is reused or its blend changes.
void AudioMixer::ApplyPlacement(const Voice& v) const {
    if (!_al) return;
    const VoiceParams& p = v.params;
    if (p.spatialBlend <= 0) {
        // Flat: at the listener, whatever the voice's position.
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
        // The position is relative now, so zero means at the listener and follows it without
        // updates.
        alSource3f(v.source, AL_POSITION, 0, 0, 0);
        alSourcef(v.source, AL_ROLLOFF_FACTOR, 0);
#ifdef AL_AIR_ABSORPTION_FACTOR
        // Music, voices and the interface stay dry.
        if (_reverbSlot) alSource3i(v.source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
#endif
        ApplyMotion(v);
        return;
    }
    ALfloat pos[3];
    ToAl(p.position, pos);
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcefv(v.source, AL_POSITION, pos);
    alSourcef(v.source, AL_REFERENCE_DISTANCE, p.minDistance);
    alSourcef(v.source, AL_MAX_DISTANCE, p.maxDistance);
    // The same product as in EffectiveGain, so the estimate and what OpenAL plays fall off alike.
    alSourcef(v.source, AL_ROLLOFF_FACTOR, p.spatialBlend * p.rolloff);
#ifdef AL_AIR_ABSORPTION_FACTOR
    if (_reverbSlot)
        alSource3i(v.source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(_reverbSlot), 0, AL_FILTER_NULL);
#endif
    ApplyMotion(v);
}

// Gives the velocity OpenAL is told: the voice's motion relative to the listener, scaled by its
// doppler level and capped at half the speed of sound. At 343.3 m/s the cap is 171.65, so a
// relative speed of 343.3 is halved with its direction kept.
Vec3 AudioMixer::DopplerVelocity(const Voice& v) const {
    const VoiceParams& p = v.params;
    if (p.spatialBlend <= 0 || p.dopplerLevel <= 0) return {};
    Vec3 relative = (p.velocity - _listenerVelocity) * p.dopplerLevel;
    // Nothing in the world outruns its sound; a faster figure is a jump, heard as a shriek.
    const float most = 0.5f * _speedOfSound;
    const float speed = relative.magnitude();
    if (speed > most) relative = relative * (most / speed);
    return relative;
}

Vec3 AudioMixer::dopplerVelocity(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? DopplerVelocity(*v) : Vec3{};
}

// The velocity depends on the listener's velocity and the speed of sound as well as on the voice,
// so SetListener and SetDoppler call this again when those change.
void AudioMixer::ApplyMotion(const Voice& v) const {
    if (!_al) return;
    alSourcef(v.source, AL_PITCH, v.params.pitch);
    ALfloat velocity[3];
    ToAl(DopplerVelocity(v), velocity);
    alSourcefv(v.source, AL_VELOCITY, velocity);
#ifdef AL_AIR_ABSORPTION_FACTOR
    if (_efx) alSourcef(v.source, AL_AIR_ABSORPTION_FACTOR, v.params.spatialBlend > 0 ? v.params.airAbsorption : 0.0f);
#endif
}

// Starts a clip and returns its id. The slot may belong to a sounding voice; Free then stops it
// and raises the generation, so its old id no longer resolves.
VoiceId AudioMixer::Play(const AudioClip& clip, const VoiceParams& params) {
    const int slot = PickSlot();
    Voice& v = _voices[static_cast<std::size_t>(slot)];
    if (v.active) Free(v);

    v.active = true;
    // Must precede the lines below, which read the cleaned delay, loop flag and placement.
    v.params = Sanitised(params);
    v.length = clip.length();
    v.time = 0;
    v.wait = v.params.delay;
    v.startOrder = _nextOrder++;
    if (_al) {
        v.buffer = BufferFor(clip);
        // A failed upload gives 0, which leaves the source without a buffer, and the voice stays
        // silent.
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(v.buffer));
        alSourcei(v.source, AL_LOOPING, v.params.loop ? AL_TRUE : AL_FALSE);
        ApplyGain(v);
        ApplyPlacement(v);
        // While paused or waiting the source stays initial; the resume or the wait's end starts it.
        if (!_paused && v.wait <= 0) alSourcePlay(v.source);
    }
    return {static_cast<uint32_t>(slot), v.generation};
}

// Ends a voice and returns its slot to the pool. Detaching the buffer matters as much as stopping,
// since DropUnusedBuffers can delete only buffers that no source holds.
void AudioMixer::Free(Voice& v) {
    if (_al) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
    }
    v.active = false;
    v.buffer = 0;
    v.wait = 0;
    // Skip 0 on wrap-around: it marks an invalid id.
    if (++v.generation == 0) v.generation = 1;
}

void AudioMixer::Stop(VoiceId id) {
    if (Voice* v = Find(id)) Free(*v);
}

void AudioMixer::StopAll() {
    for (Voice& v : _voices) {
        if (v.active) Free(v);
    }
}

// Tells whether OpenAL has finished a voice that Update has not yet freed. A waiting source has
// not started, and virtual voices are ended by Update's own clock, so both give false.
bool AudioMixer::SourceStopped(const Voice& v) const {
    if (!_al || v.wait > 0) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED;
}

// Waiting and paused voices count as playing; a source that has run out does not, even before the
// next Update frees it.
bool AudioMixer::IsPlaying(VoiceId id) const {
    const Voice* v = Find(id);
    return v && !SourceStopped(*v);
}

float AudioMixer::playbackTime(VoiceId id) const {
    const Voice* v = Find(id);
    if (!v || v->wait > 0) return 0;
    if (_al) {
        ALfloat seconds = 0;
        alGetSourcef(v->source, AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    return static_cast<float>(v->time);
}

void AudioMixer::SetPosition(VoiceId id, Vec3 position) {
    Voice* v = Find(id);
    if (!v) return;
    // Stored for flat voices too, though not sent: if SetVoiceSpatial later makes the voice
    // spatial, ApplyPlacement uses this position.
    v->params.position = position;
    if (_al && v->params.spatialBlend > 0) {
        ALfloat pos[3];
        ToAl(position, pos);
        alSourcefv(v->source, AL_POSITION, pos);
    }
}

Vec3 AudioMixer::voicePosition(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->params.position : Vec3{};
}

void AudioMixer::SetVoiceVolume(VoiceId id, float volume) {
    Voice* v = Find(id);
    if (!v) return;
    v->params.volume = Clamp01(volume);
    ApplyGain(*v);
}

void AudioMixer::SetVoiceLoop(VoiceId id, bool loop) {
    Voice* v = Find(id);
    if (!v) return;
    v->params.loop = loop;
    if (_al) alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioMixer::SetVoiceSpatial(VoiceId id, float spatialBlend, float minDistance, float maxDistance, float rolloff) {
    Voice* v = Find(id);
    if (!v) return;
    // Changes a copy and cleans it as a whole, since the limits depend on each other: a
    // minDistance of 10 with a maxDistance of 5 ends as 10 and 10.
    VoiceParams p = v->params;
    p.spatialBlend = spatialBlend;
    p.minDistance = minDistance;
    p.maxDistance = maxDistance;
    p.rolloff = rolloff;
    v->params = Sanitised(p);
    ApplyPlacement(*v);
}

void AudioMixer::SetVoicePitch(VoiceId id, float pitch) {
    Voice* v = Find(id);
    if (!v) return;
    VoiceParams p = v->params;
    p.pitch = pitch;
    v->params = Sanitised(p);
    if (_al) alSourcef(v->source, AL_PITCH, v->params.pitch);
}

void AudioMixer::SetVoiceVelocity(VoiceId id, Vec3 velocity) {
    Voice* v = Find(id);
    if (!v) return;
    v->params.velocity = Finite(velocity) ? velocity : Vec3{};
    // Goes through ApplyMotion rather than sending the raw velocity, so the listener's motion, the
    // doppler level and the cap still apply.
    ApplyMotion(*v);
}

void AudioMixer::SetVoiceDoppler(VoiceId id, float dopplerLevel, float airAbsorption) {
    Voice* v = Find(id);
    if (!v) return;
    VoiceParams p = v->params;
    p.dopplerLevel = dopplerLevel;
    p.airAbsorption = airAbsorption;
    v->params = Sanitised(p);
    ApplyMotion(*v);
}

bool AudioMixer::IsWaiting(VoiceId id) const {
    const Voice* v = Find(id);
    return v && v->wait > 0;
}

VoiceParams AudioMixer::voiceParams(VoiceId id) const {
    const Voice* v = Find(id);
    if (!v) return {};
    VoiceParams p = v->params;
    // Reports the delay still left, not the one asked for, so playing with these parameters again
    // waits only for the rest.
    p.delay = static_cast<float>(v->wait);
    return p;
}

void AudioMixer::SetDoppler(float factor, float speedOfSound) {
    _dopplerFactor = NonNegative(factor, 1e6f);
    // NaN, infinity and speeds of 1 or less fall back to 343.3, which keeps the cap in
    // DopplerVelocity well above zero.
    _speedOfSound = std::isfinite(speedOfSound) && speedOfSound > 1 ? speedOfSound : 343.3f;
    if (!_al) return;
    alDopplerFactor(_dopplerFactor);
    alSpeedOfSound(_speedOfSound);
    // The cap on voice velocities follows the speed of sound, so sounding voices need theirs
    // worked out again.
    for (const Voice& v : _voices)
        if (v.active) ApplyMotion(v);
}

void AudioMixer::SetListener(Vec3 position, Vec3 forward, Vec3 up, Vec3 velocity) {
    // Kept without OpenAL as well, because EffectiveGain measures distance from it.
    _listener = position;
    if (!Finite(velocity)) velocity = {};
    const bool moved = velocity != _listenerVelocity;
    _listenerVelocity = velocity;
    if (!_al) return;
    // The library hears the voices' velocities relative to the listener, which stands still.
    if (moved)
        for (const Voice& v : _voices)
            if (v.active && v.params.spatialBlend > 0 && v.params.dopplerLevel > 0) ApplyMotion(v);
    ALfloat pos[3], orientation[6];
    ToAl(position, pos);
    // OpenAL takes the orientation as six floats, forward first and then up, which is why up is
    // written from the fourth element.
    ToAl(forward, orientation);
    ToAl(up, orientation + 3);
    alListenerfv(AL_POSITION, pos);
    alListenerfv(AL_ORIENTATION, orientation);
}

// Pauses or resumes all voices. Start delays stand still too, since Update does not count them
// down while _paused is set.
void AudioMixer::SetPaused(bool paused) {
    if (paused == _paused) return;
    _paused = paused;
    if (!_al) return;
    for (const Voice& v : _voices) {
        if (!v.active) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(v.source);
        // Resumes paused sources and starts those that arrived during the pause; a source that
        // ended just before the pause stays ended.
        if (!paused && v.wait <= 0 && (state == AL_PAUSED || state == AL_INITIAL)) alSourcePlay(v.source);
    }
}

// The master volume sits on the listener, so no voice has to be updated.
void AudioMixer::SetVolume(float volume) {
    _masterVolume = Clamp01(volume);
    if (_al) alListenerf(AL_GAIN, _masterVolume);
}

void AudioMixer::SetGroupGain(AudioGroup group, float gain) {
    const auto index = static_cast<std::size_t>(group);
    if (index >= _groupGains.size()) return;
    // Stored first because ApplyGain reads it from the table; voices started later in the group
    // pick it up the same way.
    _groupGains[index] = Clamp01(gain);
    for (const Voice& v : _voices) {
        if (v.active && v.params.group == group) ApplyGain(v);
    }
}

void AudioMixer::SetGroupDuck(AudioGroup group, float gain) {
    const auto index = static_cast<std::size_t>(group);
    if (index >= _groupDucks.size()) return;
    const float g = Clamp01(gain);
    // An unchanged duck returns early, so setting the same value repeatedly costs no OpenAL calls.
    if (g == _groupDucks[index]) return;
    _groupDucks[index] = g;
    for (const Voice& v : _voices) {
        if (v.active && v.params.group == group) ApplyGain(v);
    }
}

float AudioMixer::groupDuck(AudioGroup group) const {
    const auto index = static_cast<std::size_t>(group);
    return index < _groupDucks.size() ? _groupDucks[index] : 0.0f;
}

// Counts the group's voices that have started and not run out; those still waiting are left out,
// while paused ones are included.
int AudioMixer::audibleVoices(AudioGroup group) const {
    int n = 0;
    for (const Voice& v : _voices)
        if (v.active && v.wait <= 0 && v.params.group == group && !SourceStopped(v)) ++n;
    return n;
}

void AudioMixer::Seek(VoiceId id, float seconds) {
    Voice* v = Find(id);
    if (!v || !std::isfinite(seconds) || v->length <= 0) return;
    double t = std::max(0.0, static_cast<double>(seconds));
    // Wrapping comes before the clamp: with a 2 second clip, a seek to 5 lands at 1 when looping
    // and at 2, the end, when not.
    if (v->params.loop) t = std::fmod(t, static_cast<double>(v->length));
    t = std::min(t, static_cast<double>(v->length));
    v->time = t;
    if (_al) alSourcef(v->source, AL_SEC_OFFSET, static_cast<ALfloat>(t));
}

float AudioMixer::groupGain(AudioGroup group) const {
    const auto index = static_cast<std::size_t>(group);
    return index < _groupGains.size() ? _groupGains[index] : 0.0f;
}

// Advances the voices by realDt seconds. A NaN, zero or negative step moves no time, but finished
// OpenAL sources are still freed.
void AudioMixer::Update(float realDt) {
    const bool running = !_paused && std::isfinite(realDt) && realDt > 0;
    const bool advance = !_al && running;
    for (Voice& v : _voices) {
        if (!v.active) continue;
        if (v.wait > 0) {
            if (!running) continue;
            v.wait -= realDt;
            if (v.wait > 0) continue;
            // The part of the frame past the wait already counts as heard.
            const double over = -v.wait;
            // Setting the wait to zero marks the voice as started. A virtual voice with 0.010 s
            // left and a step of 0.016 s begins at 0.006 s; an OpenAL source plays from its
            // beginning.
            v.wait = 0;
            if (_al) {
                alSourcePlay(v.source);
            } else {
                v.time = over;
            }
            continue;
        }
        if (_al) {
            // OpenAL keeps the time of its own sources, so all that is left is to return finished
            // ones to the pool. Their ids stop resolving from here on.
            if (SourceStopped(v)) Free(v);
            continue;
        }
        if (!advance) continue;
        v.time += realDt;
        if (v.time < v.length) continue;
        if (!v.params.loop) {
            Free(v);
        } else {
            // The remainder carries over so loops do not drift: 1.6 s into a 1.5 s clip becomes
            // 0.1 s. An empty clip stays at 0, since fmod by zero would give NaN.
            v.time = v.length > 0 ? std::fmod(v.time, static_cast<double>(v.length)) : 0.0;
        }
    }
}

// Counts occupied slots, including voices that are waiting or paused and sources that have run out
// but are not yet freed.
int AudioMixer::activeVoices() const {
    return static_cast<int>(std::count_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.active; }));
}

// Gives 0 for an id that no longer resolves, the same as for a silent voice.
float AudioMixer::effectiveGain(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? EffectiveGain(*v) : 0.0f;
}

}  // namespace engine
