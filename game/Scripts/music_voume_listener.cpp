/*
 * Copies the stored music volume into the target source each frame, so a changed setting needs no
 * notification; an empty target is skipped.
 */
#include "game/Scripts/music_voume_listener.h"

#include "game/Scripts/Settings/settings.h"

void MusicVoumeListener::OnFrame() {
    if (engine::AudioSource* source = target.get()) source->volume = Settings::musicVolume();
}

void MusicVoumeListener::Register(engine::TypeBuilder<MusicVoumeListener>& t) {
    t.Name("MusicVoumeListener").Field("target", &MusicVoumeListener::target);
}

CROSSWIRE_REGISTER(MusicVoumeListener)
