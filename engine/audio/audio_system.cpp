/*
 * Ties audio sources and listeners to one mixer and its device; the static calls look up the
 * current system and do nothing, or return a default, when there is none. A source is listed in
 * _playing while it has a voice, and its _playingIndex names its slot there. Listeners join and
 * leave as they are activated and deactivated, and the last in the list is heard. OnRender places
 * the listener, syncs or drops each listed source, advances the mixer and then closes the gaps in
 * the list.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

#include <algorithm>

namespace engine {
namespace {

constexpr float kStandardSpeedOfSound = 343.3f;

}  // namespace

AudioSystem* AudioSystem::Install(Engine& engine, AudioMode mode, int maxVoices) {
    return engine.AddModule(std::unique_ptr<AudioSystem>(new AudioSystem(engine, mode, maxVoices)));
}

AudioSystem::AudioSystem(Engine& engine, AudioMode mode, int maxVoices)
    : _engine(engine),
      _device(std::make_unique<AudioDevice>(mode)),
      _mixer(std::make_unique<AudioMixer>(*_device, maxVoices)) {
    // A stopped source leaves a null entry until the next render, so the list can grow past the
    // number of voices; a capacity of 32 reserves 64 entries.
    _playing.reserve(static_cast<size_t>(_mixer->capacity()) * 2);
    _mixer->SetListener({}, Vec3::forward(), Vec3::up());
    // Listeners that were already active before the system came.
    for (GameObject* o : _engine.objects())
        if (o->activeInHierarchy())
            for (AudioListener* l : o->GetComponents<AudioListener>())
                if (l->isActiveAndEnabled()) AddListener(l);
}

// Sources and listeners can outlive the system, so their back pointers are cleared first; a
// listener destroyed later then finds no _system and skips RemoveListener. The mixer was built on
// the device and goes before it.
AudioSystem::~AudioSystem() {
    for (AudioSource* s : _playing) {
        if (!s) continue;
        s->_system = nullptr;
        s->_playingIndex = -1;
        s->_voice = {};
    }
    for (AudioListener* l : _listeners) l->_system = nullptr;
    _playing.clear();
    _mixer.reset();
    _device.reset();
}

AudioSystem* AudioSystem::Current() { return Engine::CurrentModule<AudioSystem>(); }

void AudioSystem::SetPaused(bool paused) {
    if (AudioSystem* s = Current()) s->_mixer->SetPaused(paused);
}

bool AudioSystem::paused() {
    const AudioSystem* s = Current();
    return s && s->_mixer->paused();
}

void AudioSystem::SetVolume(float volume) {
    if (AudioSystem* s = Current()) s->_mixer->SetVolume(volume);
}

float AudioSystem::volume() {
    const AudioSystem* s = Current();
    return s ? s->_mixer->volume() : 1.0f;
}

void AudioSystem::SetGroupVolume(std::string_view group, float volume) {
    const std::optional<AudioGroup> g = AudioGroupFromName(group);
    if (!g) {
        Log::Error("audio: there is no output group '{}' (Music, Voice or Effect)", group);
        return;
    }
    SetGroupVolume(*g, volume);
}

void AudioSystem::SetGroupVolume(AudioGroup group, float volume) {
    if (AudioSystem* s = Current()) s->_mixer->SetGroupGain(group, volume);
}

float AudioSystem::groupVolume(AudioGroup group) {
    const AudioSystem* s = Current();
    return s ? s->_mixer->groupGain(group) : 1.0f;
}

void AudioSystem::SetGroupDuck(AudioGroup group, float gain) {
    if (AudioSystem* s = Current()) s->_mixer->SetGroupDuck(group, gain);
}

float AudioSystem::groupDuck(AudioGroup group) {
    const AudioSystem* s = Current();
    return s ? s->_mixer->groupDuck(group) : 1.0f;
}

// The caller must not add a source that is still listed: its index would move to the new entry,
// and nothing would point at the first one any more.
void AudioSystem::AddPlaying(AudioSource* s) {
    s->_system = this;
    s->_playingIndex = static_cast<int32_t>(_playing.size());
    _playing.push_back(s);
}

// Only nulls the slot, so the other sources' indexes stay right and OnRender can call this in the
// middle of its loop. The test that the slot really holds s protects another source's entry from a
// stale index.
void AudioSystem::RemovePlaying(AudioSource* s) {
    if (s->_playingIndex >= 0 && static_cast<size_t>(s->_playingIndex) < _playing.size() &&
        _playing[static_cast<size_t>(s->_playingIndex)] == s) {
        _playing[static_cast<size_t>(s->_playingIndex)] = nullptr;
        _playingDirty = true;
    }
    s->_system = nullptr;
    s->_playingIndex = -1;
}

void AudioSystem::AddListener(AudioListener* l) {
    if (std::find(_listeners.begin(), _listeners.end(), l) == _listeners.end()) _listeners.push_back(l);
    l->_system = this;
}

void AudioSystem::RemoveListener(AudioListener* l) {
    std::erase(_listeners, l);
    l->_system = nullptr;
}

float AudioSystem::speedOfSound() {
    const AudioSystem* s = Current();
    return s ? s->_mixer->speedOfSound() : kStandardSpeedOfSound;
}

// Uses the listener position from the last render; at 343.3 m/s a sound 686.6 m away gives 2
// seconds.
float AudioSystem::TravelTime(Vec3 at) {
    const AudioSystem* s = Current();
    return s ? Vec3::Distance(at, s->_listenerPosition) / s->_mixer->speedOfSound() : 0.0f;
}

void AudioSystem::PlaceListener() {
    Vec3 position{}, forward = Vec3::forward(), up = Vec3::up();
    const AudioListener* heard = !_listeners.empty() ? _listeners.back() : nullptr;
    const Transform* t = heard ? heard->transform() : _listenerFallback ? _listenerFallback() : nullptr;
    if (t) {
        position = t->position();
        forward = t->forward();
        up = t->up();
    }
    const float dopplerFactor = heard ? heard->dopplerFactor : 1.0f;
    const float speed = heard ? heard->speedOfSound : kStandardSpeedOfSound;
    if (dopplerFactor != _mixer->dopplerFactor() || speed != _mixer->speedOfSound()) _mixer->SetDoppler(dopplerFactor, speed);
    const float reverb = heard ? heard->reverb : 0.0f;
    if (reverb != _mixer->reverb()) _mixer->SetReverb(reverb);
    // The ears' own motion over the real frame, unless they jumped (a ride's arrival).
    const float dt = _engine.unscaledDeltaTime();
    Vec3 velocity{};
    // A jump is a move faster than sound: at 343.3 m/s and a dt of 0.02 the limit is about 6.87 m,
    // so a 10 m move gives zero velocity and a 1 m move gives 50 m/s. The first placement has no
    // earlier position and also counts as standing still.
    if (_listenerPlaced && dt > 0 && Vec3::Distance(position, _listenerPosition) < _mixer->speedOfSound() * dt)
        velocity = (position - _listenerPosition) * (1 / dt);
    _listenerPlaced = true;
    _listenerPosition = position;
    _mixer->SetListener(position, forward, up, velocity);
}

void AudioSystem::OnRender() {
    // Comes first because the sources are synced with the mixer's speed of sound, which this may
    // change.
    PlaceListener();
    AudioMixer& mixer = *_mixer;
    for (size_t i = 0; i < _playing.size(); ++i) {
        AudioSource* s = _playing[i];
        if (!s) continue;
        if (!mixer.IsPlaying(s->_voice)) {
            // Ended or dropped for a louder sound.
            RemovePlaying(s);
            s->_voice = {};
            continue;
        }
        s->Sync(mixer, _engine.unscaledDeltaTime(), mixer.speedOfSound());
    }
    mixer.Update(_engine.unscaledDeltaTime());
    if (_playingDirty) {
        std::erase(_playing, nullptr);
        // Closing the gaps shifts entries, so the stored indexes must follow: in A, null, B,
        // source B moves from index 2 to 1.
        for (size_t i = 0; i < _playing.size(); ++i) _playing[i]->_playingIndex = static_cast<int32_t>(i);
        _playingDirty = false;
    }
}

// ---------------------------------------------------------------------------------------------

AudioListener::~AudioListener() {
    if (_system) _system->RemoveListener(this);
}

void AudioListener::OnActivate() {
    if (AudioSystem* system = AudioSystem::Current()) system->AddListener(this);
}

void AudioListener::OnDeactivate() {
    if (_system) _system->RemoveListener(this);
}

}  // namespace engine
