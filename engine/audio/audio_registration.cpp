/*
 * Describes the audio component and system types to the registry, so that data can set their
 * fields and wire signals to their entry points. RegisterAudioTypes drives it by asking for each
 * type's reflection and then registering the clip asset. Small free functions stand in where the
 * wired call has a different shape from the AudioSystem or AudioSource member behind it.
 */
#include "engine/audio/audio_registration.h"

#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/float_chars.h"
#include "engine/core/log.h"
#include "engine/data/registry.h"

#include <charconv>
#include <string>
#include <string_view>

namespace engine {

// The same three names are spelled out by hand in AudioGroupFromName and AudioGroupName, so a new
// group has to be added there too.
CROSSWIRE_ENUM(AudioGroup, Music, Voice, Effect)

namespace {

void SetMusicVolume(float volume) { AudioSystem::SetGroupVolume(AudioGroup::Music, volume); }
void SetVoiceVolume(float volume) { AudioSystem::SetGroupVolume(AudioGroup::Voice, volume); }
void SetEffectVolume(float volume) { AudioSystem::SetGroupVolume(AudioGroup::Effect, volume); }

// A fixed value in data carries both halves: "Music=0.5".
void SetGroupVolumeText(std::string_view text) {
    // For "Music=0.5" the split falls at index 5, giving the group "Music" and the number "0.5".
    const size_t eq = text.find('=');
    float volume = 0;
    if (eq != std::string_view::npos) {
        const std::string_view number = text.substr(eq + 1);
        const auto r = engine::FromChars(number.data(), number.data() + number.size(), volume);
        // The number must use up the whole remainder: "Music=0.5x" parses 0.5 but leaves the x, so
        // it is refused.
        if (r.ec == std::errc() && r.ptr == number.data() + number.size()) {
            AudioSystem::SetGroupVolume(text.substr(0, eq), volume);
            return;
        }
    }
    // Reached both without an equals sign and with a bad number; no volume has been changed by
    // then.
    Log::Error("AudioSystem.SetGroupVolume expects \"Group=volume\", got \"{}\"", text);
}

// Wiring may turn a source up or down while it plays (a volume slider on a playing track).
void SetSourceVolume(AudioSource& source, float volume) { source.volume = volume; }

}  // namespace

// The strings are the names data refers to, so renaming one breaks data that uses it. The volume
// is a plain field with no setter, hence the free function behind "set_volume"; a playing voice
// follows at the next Sync.
void RegisterType(TypeBuilder<AudioSource>& t) {
    t.Name("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("mixGain", &AudioSource::mixGain)
        .Field("loop", &AudioSource::loop)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("outputGroup", &AudioSource::outputGroup)
        .Field("pitch", &AudioSource::pitch)
        .Field("rolloff", &AudioSource::rolloff)
        .Field("dopplerLevel", &AudioSource::dopplerLevel)
        .Field("airAbsorption", &AudioSource::airAbsorption)
        .Field("delay", &AudioSource::delay)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .EntryPoint("set_volume", &SetSourceVolume)
        .EntryPoint("Play", &AudioSource::Play)
        .EntryPoint("Stop", &AudioSource::Stop);
}

void RegisterType(TypeBuilder<AudioListener>& t) {
    t.Name("AudioListener")
        .Field("dopplerFactor", &AudioListener::dopplerFactor)
        .Field("speedOfSound", &AudioListener::speedOfSound)
        .Field("reverb", &AudioListener::reverb);
}

// The settings' volume signals (one float each) wire to the per-group setters.
void RegisterType(TypeBuilder<AudioSystem>& t) {
    // SetGroupVolume takes the text form, while the setters after it take a bare float with the
    // group already fixed.
    t.Name("AudioSystem")
        .StaticEntryPoint("SetPaused", &AudioSystem::SetPaused)
        .StaticEntryPoint("SetVolume", &AudioSystem::SetVolume)
        .StaticEntryPoint("SetGroupVolume", &SetGroupVolumeText)
        .StaticEntryPoint("SetMusicVolume", &SetMusicVolume)
        .StaticEntryPoint("SetVoiceVolume", &SetVoiceVolume)
        .StaticEntryPoint("SetEffectVolume", &SetEffectVolume);
}

void RegisterAudioTypes() {
    // The initializer of a function-local static runs once, even with several threads calling, so
    // repeated calls register nothing twice.
    static const bool registered = [] {
        (void)ReflectionOf<AudioSource>();
        (void)ReflectionOf<AudioListener>();
        (void)ReflectionOf<AudioSystem>();
        RegisterAudioClipAsset();
        return true;
    }();
    (void)registered;
}

}  // namespace engine
