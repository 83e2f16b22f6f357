#pragma once

#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"

#include <memory>
#include <optional>
#include <string_view>

namespace engine {

class AudioClip;
class AudioSystem;

// "Music", "Voice", "Effect" and back; an unknown name gives nullopt.
[[nodiscard]] std::optional<AudioGroup> AudioGroupFromName(std::string_view name);
[[nodiscard]] const char* AudioGroupName(AudioGroup group);

// Plays one clip at a time on the current AudioSystem. The settings are plain fields, so data
// and code set them alike; a playing voice picks up changes of volume, loop and the distance
// settings at the next render, and follows the object's world position every frame. Playback
// ends when the object is deactivated, the component disabled, or either destroyed.
class AudioSource : public Component {
public:
    AudioSource() = default;
    // A copy takes the settings, never the playing voice.
    AudioSource(const AudioSource&) = delete;  // copies go through the registry's field table
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    float volume = 1;        // [0, 1]
    // A second gain, multiplied with volume, for a mix's own moves (a music layer's swell) so
    // that they and whoever sets volume (a settings slider) never undo each other [0, 1].
    float mixGain = 1;
    bool loop = false;
    float spatialBlend = 0;  // 0 flat, 1 fully positional
    float minDistance = 1;
    float maxDistance = 500;
    AudioGroup outputGroup = AudioGroup::Effect;
    // Playback rate, followed while playing (an engine's revs) [0.1, 4].
    float pitch = 1;
    // Scales the distance roll-off: the kind of sound's attenuation [>= 0].
    float rolloff = 1;
    // Share of the Doppler shift the source gets as it moves relative to the listener [>= 0].
    float dopplerLevel = 0;
    // Highs lost with distance where the library can filter (see VoiceParams) [0, 10].
    float airAbsorption = 0;
    // Seconds of silence before the next Play is heard; read by Play only.
    float delay = 0;
    // Starts the clip at every activation.
    bool playOnAwake = false;

    // Starts the clip from the beginning (restarting it if it plays). Without a clip or an
    // AudioSystem nothing is heard and isPlaying stays false; an inactive source logs a warning.
    void Play();
    void Stop();
    // True from Play until the clip ends (never, when looping) or the source stops; a voice the
    // mixer dropped for a louder sound reads as ended. A paused voice is playing.
    [[nodiscard]] bool isPlaying() const;
    // Seconds into the clip; 0 when not playing.
    [[nodiscard]] float time() const;
    // Moves playback to this many seconds into the clip (a layer kept with its track).
    void set_time(float seconds);
    // The mixer's voice while playing (stale otherwise).
    [[nodiscard]] VoiceId voice() const { return _voice; }

    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    // Pushes changed settings, the world position and the velocity it implies over the real
    // frame time `dt` to the playing voice.
    void Sync(AudioMixer& mixer, float dt, float speedOfSound);
    [[nodiscard]] VoiceParams Params() const;

    AudioSystem* _system = nullptr;
    int32_t _playingIndex = -1;  // in the system's list of playing sources
    VoiceId _voice;
    VoiceParams _applied;        // what the voice was last told
};

}  // namespace engine
