/*
 * Starts one looping source at its own transform and keeps a reference to it for source(). Without
 * a clip, or when Audio::Play returns null, OnStart leaves early and no source is stored.
 */
#include "game/Scripts/ambient_sound.h"

#include "engine/data/scene_file.h"

void AmbientSound::OnStart() {
    if (!clip) return;
    engine::AudioSource* source = Audio::Play(clip, Audio::ClipType::Effect, transform(), minDistance, maxDistance);
    if (!source) return;
    source->loop = true;
    source->volume = volume;
    source->pitch = pitch;
    _source = source;
}

void AmbientSound::Register(engine::TypeBuilder<AmbientSound>& t) {
    t.Name("AmbientSound")
        .Field("clip", &AmbientSound::clip)
        .Field("volume", &AmbientSound::volume)
        .Field("pitch", &AmbientSound::pitch)
        .Field("minDistance", &AmbientSound::minDistance)
        .Field("maxDistance", &AmbientSound::maxDistance);
}

CROSSWIRE_REGISTER(AmbientSound)
