/*
 * Routes a clip to a sound by copying a template source. A channel resolves through GetSource and
 * Cached to its template, Copy instantiates that and hands the copy the clip, and Play or
 * PlayPlaced sets it going. The PlayItOnce overloads run the same path and then schedule the
 * copy's destruction through RemoveAfterClip. The state shared between calls is static: the
 * default channel and one cached template reference for each channel. A missing template travels
 * back up as null, and each step tests for it.
 */
#include "game/Scripts/audio.h"

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/data/asset.h"
#include "engine/data/scene_file.h"

using engine::AudioSource;
using engine::Transform;

// Overloads without a channel read this at the moment of the call, so a change affects later
// sounds and not copies already playing.
Audio::ClipType Audio::_defaultType = Audio::ClipType::Voice;
engine::Ref<AudioSource> Audio::_voiceSource;
engine::Ref<AudioSource> Audio::_musicSource;
engine::Ref<AudioSource> Audio::_effectSource;

namespace {
// The share of PlayRandomItOnce calls that make a sound.
constexpr float kRandomChance = 0.02f;
// How long a one-shot copy outlives its clip, seconds.
constexpr float kOneShotTail = 1.0f;
}  // namespace

Audio::ClipType Audio::ToClipType(int num) {
    switch (num) {
        case 0: return ClipType::Music;
        case 1: return ClipType::Voice;
        default: return ClipType::Effect;
    }
}

// A failure is not remembered: the cache is written only once a source has been found, so each
// later call on a broken channel tries the load again and logs again.
AudioSource* Audio::Cached(engine::Ref<AudioSource>& cache, const char* path) {
    if (AudioSource* source = cache.get()) return source;
    auto prefab = engine::Assets::Load<engine::Prefab>(path);
    if (!prefab) {
        engine::Log::Error("Audio: no sound channel template '{}'", path);
        return nullptr;
    }
    engine::GameObject* root = prefab->Template();
    AudioSource* source = root ? root->GetComponent<AudioSource>() : nullptr;
    if (!source) {
        engine::Log::Error("Audio: the sound channel template '{}' has no AudioSource", path);
        return nullptr;
    }
    cache = source;
    return source;
}

AudioSource* Audio::voiceSource() { return Cached(_voiceSource, kVoicePath); }
AudioSource* Audio::musicSource() { return Cached(_musicSource, kMusicPath); }
AudioSource* Audio::effectSource() { return Cached(_effectSource, kEffectPath); }

AudioSource* Audio::GetSource(ClipType clipType) {
    switch (clipType) {
        case ClipType::Music: return musicSource();
        case ClipType::Voice: return voiceSource();
        default: return effectSource();
    }
}

// `at` decides the pose and `parent` the attachment, independently of each other; without `at` the
// copy takes the template's own pose. The clip goes on the copy and not on the template, so sounds
// sharing a channel do not overwrite each other's clip. The copy is returned unstarted, leaving
// callers room to change its settings before Play.
AudioSource* Audio::Copy(ClipType clipType, const Clip& clip, Transform* at, Transform* parent) {
    AudioSource* source = GetSource(clipType);
    if (!source) return nullptr;
    AudioSource* copy = at ? engine::Instantiate(*source, at->position(), at->rotation(), parent)
                           : engine::Instantiate(*source, source->transform()->position(), source->transform()->rotation(), parent);
    if (!copy) return nullptr;
    copy->clip = clip;
    return copy;
}

AudioSource* Audio::Play(const Clip& clip) { return Play(clip, _defaultType); }

AudioSource* Audio::Play(const Clip& clip, ClipType clipType) {
    AudioSource* copy = Copy(clipType, clip, nullptr, nullptr);
    if (copy) copy->Play();
    return copy;
}

AudioSource* Audio::Play(const Clip& clip, ClipType clipType, Transform* transform, float minDistance, float maxDistance) {
    return Play(clip, clipType, transform, transform, minDistance, maxDistance);
}

// Passes a delay of 0, so these sounds start without the travel time that the positional
// PlayItOnce adds.
AudioSource* Audio::Play(const Clip& clip, ClipType clipType, Transform* transform, Transform* parent, float minDistance,
                         float maxDistance) {
    return PlayPlaced(clip, clipType, transform, parent, minDistance, maxDistance, 0);
}

AudioSource* Audio::PlayPlaced(const Clip& clip, ClipType clipType, Transform* transform, Transform* parent,
                               float minDistance, float maxDistance, float delay) {
    AudioSource* copy = Copy(clipType, clip, transform, parent);
    if (!copy) return nullptr;
    // Full spatial blend makes the distances count. All four settings are written before Play so
    // that the sound starts with them.
    copy->spatialBlend = 1;
    copy->minDistance = minDistance;
    copy->maxDistance = maxDistance;
    copy->delay = delay;
    copy->Play();
    return copy;
}

// The clip must be present whenever the copy is, since its length is read here; the PlayItOnce
// overloads return early on an absent clip for that reason. Example: a 3 s clip delayed by 2 s
// ends at 5 s and its copy goes at 2 + 3 + 1 = 6 s; without the delay in the sum it would go at 4
// s, mid-sound.
void Audio::RemoveAfterClip(AudioSource* copy, const Clip& clip, float delay) {
    if (copy) engine::Destroy(copy->gameObject(), delay + clip->length() + kOneShotTail);
}

namespace {
// No transform means no place to measure from, so the sound is not delayed.
float TravelTimeFrom(const Transform* transform) {
    return transform ? engine::AudioSystem::TravelTime(transform->position()) : 0.0f;
}
}  // namespace

void Audio::PlayItOnce(const Clip& clip) { PlayItOnce(clip, _defaultType); }

void Audio::PlayItOnce(const Clip& clip, ClipType clipType) {
    if (!clip) return;
    RemoveAfterClip(Play(clip, clipType), clip);
}

void Audio::PlayItOnce(const Clip& clip, ClipType clipType, Transform* transform, float minDistance, float maxDistance) {
    PlayItOnce(clip, clipType, transform, transform, minDistance, maxDistance);
}

void Audio::PlayItOnce(const Clip& clip, ClipType clipType, Transform* transform, Transform* parent, float minDistance,
                       float maxDistance) {
    if (!clip) return;
    // Measured once and used for both the start and the removal, so the two cannot disagree if the
    // transform or the listener moves.
    const float delay = TravelTimeFrom(transform);
    RemoveAfterClip(PlayPlaced(clip, clipType, transform, parent, minDistance, maxDistance, delay), clip, delay);
}

void Audio::PlayRandomItOnce(const Clip& clip) {
    if (engine::Random::Value() < kRandomChance) PlayItOnce(clip, _defaultType);
}

void Audio::Register(engine::TypeBuilder<Audio>& t) {
    t.Name("Audio").StaticEntryPoint("set_defaultType", &Audio::set_defaultType);
}

CROSSWIRE_REGISTER(Audio)
