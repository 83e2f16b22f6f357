/*
 * Both setters record the value in an AdsHandler buffer first and reach the engine only while no
 * global pause holds. The getters read the engine directly, so during a pause they can differ from
 * the value last set.
 */
#include "game/Mediation/audio_listener.h"

#include "game/Mediation/ads_handler.h"

#include "engine/audio/audio_system.h"

bool AudioListener::pause() { return engine::AudioSystem::paused(); }

void AudioListener::set_pause(bool value) {
    // Written outside a pause too, so the buffer follows every value set here.
    AdsHandler::pauseBuffer = value;
    if (!AdsHandler::globalPause()) engine::AudioSystem::SetPaused(value);
}

float AudioListener::volume() { return engine::AudioSystem::volume(); }

void AudioListener::set_volume(float value) {
    AdsHandler::volumeBuffer = value;
    if (!AdsHandler::globalPause()) engine::AudioSystem::SetVolume(value);
}

void AudioListener::Register(engine::TypeBuilder<AudioListener>& t) {
    // The engine's listener component holds the name "AudioListener" in data.
    t.Name("MasterAudio")
        .StaticEntryPoint("set_pause", &AudioListener::set_pause)
        .StaticEntryPoint("set_volume", &AudioListener::set_volume);
}

CROSSWIRE_REGISTER(AudioListener)
