/*
 * Each frame the gain moves one linear step toward its goal, clamped so that it never overshoots,
 * and is then written to the music group. Without an audio system the gain waits unchanged.
 */
#include "game/Scripts/music_ducking.h"

#include "engine/audio/audio_system.h"
#include "engine/core/time.h"
#include "engine/data/scene_file.h"

#include <algorithm>

void MusicDucking::OnFrame() {
    engine::AudioSystem* audio = engine::AudioSystem::Current();
    if (!audio) return;
    // Real time: a voice over the pause menu still ducks, and the pause itself holds voices.
    const float dt = engine::Time::unscaledDeltaTime();
    const bool speaking = audio->mixer().audibleVoices(engine::AudioGroup::Voice) > 0;
    const float target = speaking ? ducked : 1.0f;
    const float seconds = speaking ? attack : release;
    // The whole span from 1 to ducked takes the given seconds: with ducked 0.4 and attack 0.08, a
    // frame of 0.016 s moves 0.6 * 0.016 / 0.08 = 0.12. A time of zero jumps there in one frame.
    const float step = seconds > 0 ? (1 - ducked) * dt / seconds : 1.0f;
    _gain = target < _gain ? std::max(target, _gain - step) : std::min(target, _gain + step);
    engine::AudioSystem::SetGroupDuck(engine::AudioGroup::Music, _gain);
}

void MusicDucking::OnDeactivate() {
    // Both the own gain and the group's go back to 1, since no further frame would raise the music
    // again.
    _gain = 1;
    engine::AudioSystem::SetGroupDuck(engine::AudioGroup::Music, 1);
}

void MusicDucking::Register(engine::TypeBuilder<MusicDucking>& t) {
    t.Name("MusicDucking")
        .Field("ducked", &MusicDucking::ducked)
        .Field("attack", &MusicDucking::attack)
        .Field("release", &MusicDucking::release);
}

CROSSWIRE_REGISTER(MusicDucking)
