#pragma once

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/engine_module.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class AudioListener;
class Transform;
class AudioSource;
class Engine;

// The engine's sound: owns the output device and the mixer, and at every render moves the
// listener to the heard AudioListener, pushes each playing source's settings and position to
// its voice, and advances the mixer by the real (unscaled) frame time, so a stopped clock does
// not stop sound; the master pause does.
//
// One system is current at a time (the last one installed); AudioSource and the static
// controls below act on it. The controls are the entry points that data wires to the
// settings' volume signals and that the global pause uses; with no system they do nothing.
class AudioSystem final : public EngineModule {
public:
    // Opens the device (Null for headless runs) and adds the system to the engine, which owns it.
    static AudioSystem* Install(Engine& engine, AudioMode mode, int maxVoices = AudioMixer::kDefaultVoices);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The current engine's system, or null.
    [[nodiscard]] static AudioSystem* Current();

    // Master pause: holds every voice; sources started meanwhile wait for the resume.
    static void SetPaused(bool paused);
    [[nodiscard]] static bool paused();
    // Master volume [0, 1].
    static void SetVolume(float volume);
    [[nodiscard]] static float volume();
    // Gain of an output group by its name ("Music", "Voice", "Effect"); an unknown name logs
    // an error and changes nothing.
    static void SetGroupVolume(std::string_view group, float volume);
    static void SetGroupVolume(AudioGroup group, float volume);
    [[nodiscard]] static float groupVolume(AudioGroup group);
    // The group's second gain, apart from its volume (see AudioMixer::SetGroupDuck).
    static void SetGroupDuck(AudioGroup group, float gain);
    [[nodiscard]] static float groupDuck(AudioGroup group);

    [[nodiscard]] AudioDevice& device() { return *_device; }
    [[nodiscard]] AudioMixer& mixer() { return *_mixer; }
    // Where the ears are when no AudioListener is active: the drawing camera, as the runtime
    // tells (the audio layer does not know cameras). Without one, the origin.
    using ListenerFallback = std::function<const Transform*()>;
    void SetListenerFallback(ListenerFallback fallback) { _listenerFallback = std::move(fallback); }
    // Where the listener was placed at the last render.
    [[nodiscard]] Vec3 listenerPosition() const { return _listenerPosition; }
    // The heard listener's speed of sound, m/s (the standard air's without one, or without a
    // system): how long a sound takes to reach the ears.
    [[nodiscard]] static float speedOfSound();
    // Seconds a sound made at `at` takes to reach the current listener; 0 without a system.
    [[nodiscard]] static float TravelTime(Vec3 at);
    // Sources with a voice right now (upper bound: entries of stopped ones wait for the render).
    [[nodiscard]] size_t playingSources() const { return _playing.size(); }

    void OnRender() override;

private:
    AudioSystem(Engine& engine, AudioMode mode, int maxVoices = AudioMixer::kDefaultVoices);
    friend class AudioSource;
    friend class AudioListener;
    void AddPlaying(AudioSource* s);
    void RemovePlaying(AudioSource* s);
    void AddListener(AudioListener* l);
    void RemoveListener(AudioListener* l);
    void PlaceListener();

    Engine& _engine;
    std::unique_ptr<AudioDevice> _device;
    std::unique_ptr<AudioMixer> _mixer;
    // Raw pointers, as the engine's own hook lists: a source leaves the list when it stops, is
    // deactivated or dies, so every entry is live; stopped entries are null until compaction.
    std::vector<AudioSource*> _playing;
    bool _playingDirty = false;
    // Active listeners in activation order; the last one is heard.
    std::vector<AudioListener*> _listeners;
    ListenerFallback _listenerFallback;
    Vec3 _listenerPosition{};
    bool _listenerPlaced = false;
};

}  // namespace engine
