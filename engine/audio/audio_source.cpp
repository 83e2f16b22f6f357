/*
 * Gives each source at most one mixer voice. Play snapshots the fields, starts a voice with them
 * and joins the system's playing list; Sync later compares the fields with that snapshot and sends
 * what differs; Stop ends the voice and leaves the list. _system is set just while the source is
 * in the list, so it also tells Stop, isPlaying and time whether there is a voice to ask about.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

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
    return "Effect";
}

// The system's list holds raw pointers, so the source has to leave it before its memory goes. If
// OnDestroy has already stopped it, this call returns at once.
AudioSource::~AudioSource() { Stop(); }

VoiceParams AudioSource::Params() const {
    VoiceParams p;
    p.volume = volume;
    p.loop = loop;
    p.spatialBlend = spatialBlend;
    p.minDistance = minDistance;
    p.maxDistance = maxDistance;
    p.group = outputGroup;
    if (const Transform* t = transform()) p.position = t->position();
    return p;
}

void AudioSource::Play() {
    // Comes before the checks, so a Play that then gives up still ends the old voice, and the
    // source cannot enter the list twice.
    Stop();
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on '{}' cannot play while it is inactive", gameObject() ? name() : "?");
        return;
    }
    AudioSystem* system = AudioSystem::Current();
    if (!system || !clip) return;
    // _applied must match what the voice starts with, because Sync sends only differences from it.
    _applied = Params();
    _voice = system->mixer().Play(*clip, _applied);
    system->AddPlaying(this);
}

void AudioSource::Stop() {
    if (!_system) return;
    // The mixer call goes first because RemovePlaying sets _system to null.
    _system->mixer().Stop(_voice);
    _system->RemovePlaying(this);
    _voice = {};
}

bool AudioSource::isPlaying() const { return _system && _system->mixer().IsPlaying(_voice); }

float AudioSource::time() const { return _system ? _system->mixer().playbackTime(_voice) : 0.0f; }

void AudioSource::OnActivate() {
    if (playOnAwake) Play();
}

void AudioSource::OnDeactivate() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Sync(AudioMixer& mixer) {
    const VoiceParams want = Params();
    if (want.volume != _applied.volume) mixer.SetVoiceVolume(_voice, want.volume);
    if (want.loop != _applied.loop) mixer.SetVoiceLoop(_voice, want.loop);
    if (want.spatialBlend != _applied.spatialBlend || want.minDistance != _applied.minDistance ||
        want.maxDistance != _applied.maxDistance) {
        mixer.SetVoiceSpatial(_voice, want.spatialBlend, want.minDistance, want.maxDistance);
    }
    if (want.position != _applied.position) mixer.SetPosition(_voice, want.position);
    // A changed outputGroup is not sent to the running voice; it takes effect at the next Play.
    _applied = want;
}

}  // namespace engine
