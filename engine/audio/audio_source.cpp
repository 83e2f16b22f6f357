/*
 * Turns a component's plain fields into a mixer voice and keeps that voice up to date. Play
 * snapshots the fields into _applied, starts the voice and joins the system's playing list; Sync
 * then sends only what differs from the snapshot. Stop ends the voice and leaves the list, and the
 * playback calls do nothing while _system is null.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

// The match is exact and case-sensitive: "music" gives nullopt.
std::optional<AudioGroup> AudioGroupFromName(std::string_view name) {
    if (name == "Music") return AudioGroup::Music;
    if (name == "Voice") return AudioGroup::Voice;
    if (name == "Effect") return AudioGroup::Effect;
    return std::nullopt;
}

const char* AudioGroupName(AudioGroup group) {
    switch (group) {
        case AudioGroup::Music: return "Music";
        case AudioGroup::Voice: return "Voice";
        case AudioGroup::Effect: return "Effect";
    }
    // Reached only by a value outside the enumerators, such as a cast integer, so callers never
    // get null.
    return "Effect";
}

// The system was handed a raw pointer to this object, which has to be withdrawn before the memory
// goes.
AudioSource::~AudioSource() { Stop(); }

VoiceParams AudioSource::Params() const {
    VoiceParams p;
    // A volume of 0.8 with a mixGain of 0.5 plays at 0.4.
    p.volume = volume * mixGain;
    p.loop = loop;
    p.spatialBlend = spatialBlend;
    p.minDistance = minDistance;
    p.maxDistance = maxDistance;
    p.group = outputGroup;
    p.pitch = pitch;
    p.rolloff = rolloff;
    p.dopplerLevel = dopplerLevel;
    p.airAbsorption = airAbsorption;
    p.delay = delay;
    if (const Transform* t = transform()) p.position = t->position();
    return p;
}

void AudioSource::Play() {
    // Comes before the checks, so a Play that is then refused still ends the old sound.
    Stop();
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on '{}' cannot play while it is inactive", gameObject() ? name() : "?");
        return;
    }
    AudioSystem* system = AudioSystem::Current();
    if (!system || !clip) return;
    // Sync measures its first movement from the position stored here.
    _applied = Params();
    _voice = system->mixer().Play(*clip, _applied);
    system->AddPlaying(this);
}

void AudioSource::Stop() {
    if (!_system) return;
    // The mixer ignores stale ids, so a voice that already ended or was dropped needs no check.
    _system->mixer().Stop(_voice);
    _system->RemovePlaying(this);
    _voice = {};
}

bool AudioSource::isPlaying() const { return _system && _system->mixer().IsPlaying(_voice); }

float AudioSource::time() const { return _system ? _system->mixer().playbackTime(_voice) : 0.0f; }

void AudioSource::set_time(float seconds) {
    if (_system) _system->mixer().Seek(_voice, seconds);
}

void AudioSource::OnActivate() {
    if (playOnAwake) Play();
}

void AudioSource::OnDeactivate() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Sync(AudioMixer& mixer, float dt, float speedOfSound) {
    // Velocity starts at its default and stays there when dt is 0 or the step is too long. At 343
    // m/s and a dt of 0.02 the limit is 6.86 m: a 0.2 m step gives 10 m/s, a 10 m step none.
    VoiceParams want = Params();
    // A step faster than sound is a jump (a teleport, a respawn), not a motion to be heard.
    if (dt > 0 && Vec3::Distance(want.position, _applied.position) < speedOfSound * dt)
        want.velocity = (want.position - _applied.position) * (1 / dt);
    if (want.velocity != _applied.velocity) mixer.SetVoiceVelocity(_voice, want.velocity);
    if (want.pitch != _applied.pitch) mixer.SetVoicePitch(_voice, want.pitch);
    if (want.dopplerLevel != _applied.dopplerLevel || want.airAbsorption != _applied.airAbsorption)
        mixer.SetVoiceDoppler(_voice, want.dopplerLevel, want.airAbsorption);
    if (want.volume != _applied.volume) mixer.SetVoiceVolume(_voice, want.volume);
    if (want.loop != _applied.loop) mixer.SetVoiceLoop(_voice, want.loop);
    // One mixer call carries all four, so a change in one resends the others.
    if (want.spatialBlend != _applied.spatialBlend || want.minDistance != _applied.minDistance ||
        want.maxDistance != _applied.maxDistance || want.rolloff != _applied.rolloff) {
        mixer.SetVoiceSpatial(_voice, want.spatialBlend, want.minDistance, want.maxDistance, want.rolloff);
    }
    if (want.position != _applied.position) mixer.SetPosition(_voice, want.position);
    // Has to come last: the comparisons above need the old values, and this position is where the
    // next step is measured from.
    _applied = want;
}

}  // namespace engine
