#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"

#include <cstdint>
#include <memory>

// The one way the game plays a clip. Every sound plays on a fresh copy of its channel's
// template source (a prefab whose settings carry the channel's volume group and roll-off);
// one-shot copies remove themselves a second after their clip ends. A static service: no
// instance is ever made.
class Audio {
public:
    enum class ClipType : int32_t { Music = 0, Voice = 1, Effect = 2 };

    using Clip = std::shared_ptr<engine::AudioClip>;

    // Template asset paths of the three channels.
    static constexpr const char* kMusicPath = "AudioSourceMusic";
    static constexpr const char* kVoicePath = "AudioSourceVoice";
    static constexpr const char* kEffectPath = "AudioSourceEffect";

    // The channel of the overloads that take none.
    static ClipType _defaultType;

    // _defaultType as a number; any number outside 0..1 selects Effect.
    [[nodiscard]] static int defaultType() { return static_cast<int>(_defaultType); }
    static void set_defaultType(int value) { _defaultType = ToClipType(value); }

    // Copies the channel's template, gives it the clip (absent or not) and starts it. The copy
    // belongs to the caller. Null only when the channel's template is missing from the data.
    static engine::AudioSource* Play(const Clip& clip);
    static engine::AudioSource* Play(const Clip& clip, ClipType clipType);
    // Positional, at `transform` and attached under it, so the sound follows it.
    static engine::AudioSource* Play(const Clip& clip, ClipType clipType, engine::Transform* transform, float minDistance,
                                     float maxDistance);
    // Positional, at `transform`, attached under `parent` (null: the scene root).
    static engine::AudioSource* Play(const Clip& clip, ClipType clipType, engine::Transform* transform,
                                     engine::Transform* parent, float minDistance, float maxDistance);

    // As Play, but nothing at all for an absent clip, and the copy is destroyed clip length + 1 s
    // after the call. A positional one-shot starts as late as sound takes to come from where it
    // is made to the listener (a far blast is heard after its flash), and its copy then waits
    // that long more before it goes, so nothing is cut off.
    static void PlayItOnce(const Clip& clip);
    static void PlayItOnce(const Clip& clip, ClipType clipType);
    static void PlayItOnce(const Clip& clip, ClipType clipType, engine::Transform* transform, float minDistance,
                           float maxDistance);
    static void PlayItOnce(const Clip& clip, ClipType clipType, engine::Transform* transform, engine::Transform* parent,
                           float minDistance, float maxDistance);
    // PlayItOnce on the default channel about one call in fifty.
    static void PlayRandomItOnce(const Clip& clip);

    static void Register(engine::TypeBuilder<Audio>& t);

private:
    [[nodiscard]] static ClipType ToClipType(int num);
    static engine::AudioSource* voiceSource();
    static engine::AudioSource* musicSource();
    static engine::AudioSource* effectSource();
    static engine::AudioSource* GetSource(ClipType clipType);
    // The cached template, loaded again when it is absent.
    static engine::AudioSource* Cached(engine::Ref<engine::AudioSource>& cache, const char* path);
    static engine::AudioSource* Copy(ClipType clipType, const Clip& clip, engine::Transform* at, engine::Transform* parent);
    static void RemoveAfterClip(engine::AudioSource* copy, const Clip& clip, float delay = 0);
    static engine::AudioSource* PlayPlaced(const Clip& clip, ClipType clipType, engine::Transform* transform,
                                           engine::Transform* parent, float minDistance, float maxDistance, float delay);

    static engine::Ref<engine::AudioSource> _voiceSource;
    static engine::Ref<engine::AudioSource> _musicSource;
    static engine::Ref<engine::AudioSource> _effectSource;
};

CROSSWIRE_ENUM(Audio::ClipType, Music, Voice, Effect)
