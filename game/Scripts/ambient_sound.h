#pragma once

#include "game/Scripts/audio.h"

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"

// A loop that is part of the place: wind around the player, a battle beyond the horizon. It plays
// on the effect channel at its object, follows it, and goes with it.
class AmbientSound : public engine::Component {
public:
    Audio::Clip clip;
    float volume = 1;
    // Two places playing one loop are told apart (and kept out of step) by their pitch.
    float pitch = 1;
    // Heard at full volume up to minDistance, fading to maxDistance (metres).
    float minDistance = 10;
    float maxDistance = 100;

    [[nodiscard]] engine::AudioSource* source() const { return _source.get(); }

    void OnStart() override;

    static void Register(engine::TypeBuilder<AmbientSound>& t);

private:
    engine::Ref<engine::AudioSource> _source;
};
