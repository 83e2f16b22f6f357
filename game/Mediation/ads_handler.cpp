/*
 * Holds one game-wide pause shared by the advert's events and the countdown in Ads. It does not
 * nest: however many callers switch it on, the first to switch it off restores sound and time.
 */
#include "game/Mediation/ads_handler.h"

#include "engine/audio/audio_system.h"
#include "engine/core/time.h"

bool AdsHandler::pauseBuffer = false;
float AdsHandler::volumeBuffer = 0;
float AdsHandler::timeBuffer = 0;
bool AdsHandler::_globalPause = false;
int AdsHandler::_openCount = 0;

void AdsHandler::set_globalPause(bool value) {
    // The countdown pauses first and OnAdOpen asks again. Without this check the second call would
    // save volume 0 and time scale 0, and the game would stay frozen afterwards.
    if (value == _globalPause) return;
    _globalPause = value;
    if (value) {
        pauseBuffer = engine::AudioSystem::paused();
        volumeBuffer = engine::AudioSystem::volume();
        timeBuffer = engine::Time::timeScale();
        engine::AudioSystem::SetPaused(true);
        engine::AudioSystem::SetVolume(0);
        engine::Time::set_timeScale(0);
    } else {
        engine::AudioSystem::SetPaused(pauseBuffer);
        engine::AudioSystem::SetVolume(volumeBuffer);
        engine::Time::set_timeScale(timeBuffer);
    }
}

void AdsHandler::OnAdOpen() {
    // Counted even when the pause is already on, which is how Countdown learns of the opening.
    ++_openCount;
    set_globalPause(true);
}

void AdsHandler::OnAdClose() { set_globalPause(false); }

void AdsHandler::Reset() {
    _globalPause = false;
    pauseBuffer = false;
    volumeBuffer = 0;
    timeBuffer = 0;
    _openCount = 0;
}

void AdsHandler::Register(engine::TypeBuilder<AdsHandler>& t) {
    t.Name("AdsHandler")
        .EntryPoint("OnAdOpen", &AdsHandler::OnAdOpen)
        .EntryPoint("OnAdClose", &AdsHandler::OnAdClose)
        .StaticEntryPoint("set_globalPause", &AdsHandler::set_globalPause);
}

CROSSWIRE_REGISTER(AdsHandler)
