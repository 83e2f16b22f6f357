/*
 * Plays the clip once, as an effect, each time the pointer enters; the event data is not used.
 */
#include "game/Scripts/select_button_sound.h"

#include "game/Scripts/audio.h"

void SelectButtonSound::OnPointerEnter(engine::PointerEventData& /*eventData*/) {
    Audio::PlayItOnce(clip, Audio::ClipType::Effect);
}

void SelectButtonSound::Register(engine::TypeBuilder<SelectButtonSound>& t) {
    t.Name("SelectButtonSound").Field("clip", &SelectButtonSound::clip);
}

CROSSWIRE_REGISTER(SelectButtonSound)
